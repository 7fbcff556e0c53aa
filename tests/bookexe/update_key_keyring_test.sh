#!/usr/bin/env bash
# The author's update key in a real system keyring (gnome-keyring on a private session bus): a
# key made without a keyring moves into it, qkb finds it there again and the book program
# carries it, a run that cannot reach the keyring makes no second key, and an exported copy
# brings the key back on another machine.
set -euo pipefail
qkb=$1
if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "no session bus or keyring daemon here"
  exit 77
fi
source "$(dirname "$0")/../online/local_stack.sh"
unset DBUS_SESSION_BUS_ADDRESS
account="http://127.0.0.1:$http/account/"
password=$(val password)
keyhome=$tmp/keyhome
mkdir -p "$keyhome"

# Runs a command on a session bus of its own with a keyring daemon, unlocked.
with_keyring() {
  HOME=$keyhome dbus-run-session -- bash -c \
    'echo -n keyring-pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; "$@"' \
    _ "$@" 2> >(grep -v 'fd limit' >&2)
}
update_key() { printf '%s\n' "$password" | "$qkb" update-key --user author --account "$account" "$@"; }
fingerprint() { sed -n 's/^update key \(.*\) in .*$/\1/p' <<<"$1"; }
export -f update_key
export qkb account password

out=$(update_key) || fail "first key: $out"
grep -q '^made a new update key$' <<<"$out" || fail "not made: $out"
grep -q ' in /.*/updatekey$' <<<"$out" || fail "not in the file: $out"
key=$(fingerprint "$out")
key_file=$(find "$XDG_CONFIG_HOME" -name updatekey)
[ "$(stat -c %a "$key_file")" = 600 ] || fail "key file mode"

# Everything that needs the keyring runs on one session bus: the keyring daemon may not have
# written its file yet when a session ends.
printf '<html><body>page</body></html>' >"$tmp/page.htm"
"$qkb" new "$tmp/book" >/dev/null
"$qkb" add "$tmp/book" "$tmp/page.htm" >/dev/null
printf '%s\n' "$password" | "$qkb" publish "$tmp/book" --user author --account "$account" >/dev/null
in_keyring() {
  set -e
  update_key >"$tmp/moved"
  # (secret-tool prints the attributes on standard error)
  secret-tool search --all server qkbook >"$tmp/entry" 2>&1
  # Without the keyring (no session bus) nothing works, and no second key is made.
  if env -u DBUS_SESSION_BUS_ADDRESS bash -c update_key >"$tmp/nobus" 2>&1; then return 1; fi
  # The book program made where the keyring is reachable carries the keyring's key.
  printf '%s\n' "$password" | "$qkb" exe "$tmp/book" "$tmp/book.exe" --name Book --user author \
    --account "$account" >"$tmp/exe"
  update_key --export "$tmp/copy" >"$tmp/exported"
}
export -f in_keyring
export tmp
with_keyring bash -c in_keyring || fail "in the keyring: $(cat "$tmp"/moved "$tmp"/nobus "$tmp"/exe 2>&1)"
out=$(cat "$tmp/moved")
grep -q '^moved the update key into the system keyring$' <<<"$out" || fail "not moved: $out"
[ "$(fingerprint "$out")" = "$key" ] || fail "another key after the move: $out"
grep -q "^keyring $key\$" "$key_file" || fail "file still holds the key: $(cat "$key_file")"
grep -q '^attribute.user = updatekey/author$' "$tmp/entry" || fail "no keyring entry: $(cat "$tmp/entry")"
grep -q 'moved into the system keyring' "$tmp/nobus" || fail "message: $(cat "$tmp/nobus")"
"$qkb" exe-info "$tmp/book.exe" | grep -q "^updatekey=$key\$" || fail "program key: $("$qkb" exe-info "$tmp/book.exe")"
[ "$(fingerprint "$(cat "$tmp/exported")")" = "$key" ] || fail "export: $(cat "$tmp/exported")"

# A private copy brings the key to a machine without a keyring.
[ "$(stat -c %a "$tmp/copy")" = 600 ] || fail "copy mode"
out=$(XDG_CONFIG_HOME=$tmp/other update_key --import "$tmp/copy") || fail "import: $out"
[ "$(fingerprint "$out")" = "$key" ] || fail "imported another key: $out"
echo "ok"
