#!/usr/bin/env bash
# The Debian package of a book program: made with qkb exe --deb, installed with apt-get, started
# from /usr/bin under the offscreen platform (it reaches the reader's login), removed again.
# Needs root and apt-get (skipped otherwise).
set -euo pipefail
qkb=$1
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then echo "skipped: needs root and apt-get"; exit 77; fi
source "$(dirname "$0")/../online/local_stack.sh"
account="http://127.0.0.1:$http/account/"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
pkg=qkbook-debtestbook
trap 'apt-get remove -y "$pkg" >/dev/null 2>&1 || true; cleanup' EXIT

printf '<html><body>page</body></html>' >"$tmp/page.htm"
"$qkb" new "$tmp/book" >/dev/null
"$qkb" add "$tmp/book" "$tmp/page.htm" >/dev/null
password=$(val password)
printf '%s\n' "$password" | "$qkb" publish "$tmp/book" --user author --account "$account" >/dev/null
printf '%s\n' "$password" | "$qkb" exe "$tmp/book" "$tmp/debtestbook.exe" --name "Deb test book" \
  --version 1.0.3 --deb "$tmp/$pkg.deb" --user author --account "$account" >/dev/null
dpkg-deb -f "$tmp/$pkg.deb" Package Version Depends >"$tmp/fields"
grep -q "^Package: $pkg$" "$tmp/fields" || fail "package: $(cat "$tmp/fields")"
grep -q '^Version: 1.0.3$' "$tmp/fields" || fail "version: $(cat "$tmp/fields")"
grep -q '^Depends: .*libqt6widgets6' "$tmp/fields" || fail "depends: $(cat "$tmp/fields")"

apt-get install -y "$tmp/$pkg.deb" >"$tmp/apt.log" 2>&1 || fail "install: $(tail -20 "$tmp/apt.log")"
[ -f "/usr/share/applications/$pkg.desktop" ] || fail "no launcher installed"
"/usr/bin/$pkg" --screenshot "$tmp/shot.png" >"$tmp/run.log" 2>&1 || fail "start: $(cat "$tmp/run.log")"
[ -s "$tmp/shot.png" ] || fail "no picture of the reader's login"
apt-get remove -y "$pkg" >/dev/null 2>&1 || fail "remove"
[ ! -e "/usr/bin/$pkg" ] || fail "still installed"
echo "debian package: ok"
