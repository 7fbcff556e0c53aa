# Sourced by the qkb stack tests: starts the local stack on free loopback ports with fresh
# home folders and stops it at exit (also on failure). Sets $tmp, $http, $ftp.
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
http=$(free_port); ftp=$(free_port)
export QKBOOK_HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
setsid "$root/scripts/server" --http "$http" --ftp "$ftp" --site "$tmp/site" >"$tmp/server.log" 2>&1 &
pid=$!
for _ in $(seq 600); do grep -q '^ready' "$tmp/server.log" && break; sleep 0.1; done
grep -q '^ready' "$tmp/server.log" || { cat "$tmp/server.log"; exit 1; }
val() { sed -n "s/^$1=//p" "$tmp/site/#db/author-login.txt"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
