#!/usr/bin/env bash
# Book programs end to end against the local stack: a published book's program generated with
# qkb exe, a new version released with qkb release, the old copy updating itself, a tampered
# download refused.
set -euo pipefail
qkb=$1
source "$(dirname "$0")/../online/local_stack.sh"
account="http://127.0.0.1:$http/account/"
app="$tmp/app"
mkdir -p "$app"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1

# Ends the copies of the book program started from this test's folder (found by their file).
stop_programs() {
  for p in /proc/[0-9]*; do
    case "$(readlink "$p/exe" 2>/dev/null)" in "$app"/*) kill -TERM "${p#/proc/}" 2>/dev/null || true ;; esac
  done
}
trap 'stop_programs; cleanup' EXIT
wait_for() { for _ in $(seq 600); do eval "$1" && return 0; sleep 0.2; done; return 1; }

printf '<html><body>page</body></html>' >"$tmp/page.htm"
"$qkb" new "$tmp/book" >/dev/null
"$qkb" add "$tmp/book" "$tmp/page.htm" >/dev/null
password=$(val password)

# Not published yet: no program.
if printf '%s\n' "$password" | "$qkb" exe "$tmp/book" "$app/book.exe" --name Book --user author \
  --account "$account" >"$tmp/out" 2>&1; then fail "unpublished book made a program"; fi
grep -q "not published" "$tmp/out" || fail "unpublished: $(cat "$tmp/out")"

printf '%s\n' "$password" | "$qkb" publish "$tmp/book" --user author --account "$account" >/dev/null
printf '%s\n' "$password" | "$qkb" exe "$tmp/book" "$app/book.exe" --name "测试书" --version 1.0 \
  --user author --account "$account" >"$tmp/out" || fail "exe: $(cat "$tmp/out")"
[ -f "$app/book.desktop" ] || fail "no launcher"
grep -q "^Name=测试书$" "$app/book.desktop" || fail "launcher: $(cat "$app/book.desktop")"
info=$("$qkb" exe-info "$app/book.exe")
grep -q '^book=yes$' <<<"$info" || fail "exe-info: $info"
grep -q "^address=127.0.0.1:$http/books/author/\$" <<<"$info" || fail "address: $info"
grep -q '^version=1.0$' <<<"$info" || fail "version: $info"
grep -q '^updatekey=[0-9a-f]\{4\}:' <<<"$info" || fail "key: $info"
key=$(sed -n 's/^updatekey=//p' <<<"$info")
"$qkb" exe-info "$(dirname "$qkb")/qkbook" | grep -q '^book=no$' || fail "plain program has a book"
# The built-in skins travel from the program into the book program.
[ "$("$qkb" skin-pack --list "$(dirname "$qkb")/qkbook" | wc -l)" -eq 5 ] || fail "program skins"
[ "$("$qkb" skin-pack --list "$app/book.exe" | cut -f1 | tr '\n' ' ')" = "1 2 3 4 5 " ] ||
  fail "book program skins: $("$qkb" skin-pack --list "$app/book.exe" 2>&1)"

# Version 1.1, generated from the book program itself (its old block is not carried over).
printf '%s\n' "$password" | "$qkb" exe "$tmp/book" "$tmp/new.exe" --name "测试书" --version 1.1 \
  --program "$app/book.exe" --user author --account "$account" >/dev/null
[ "$(stat -c %s "$tmp/new.exe")" -eq "$(stat -c %s "$app/book.exe")" ] || fail "old block carried over"
"$qkb" exe-info "$tmp/new.exe" | grep -q "^updatekey=$key\$" || fail "another update key"
out=$(printf '%s\n' "$password" | "$qkb" release "$tmp/book" "$tmp/new.exe" --user author --account "$account")
grep -q '^released version 1.1 at http://.*/softupdate/qkbook-1-1.exe$' <<<"$out" || fail "release: $out"
cmp "$tmp/new.exe" "$tmp/site/books/author/softupdate/qkbook-1-1.exe" || fail "upload differs"
if printf 'wrong\n' | "$qkb" release "$tmp/book" "$tmp/new.exe" --user author --account "$account" >/dev/null 2>&1; then
  fail "release with a wrong password"
fi

# The reader's copy finds 1.1, downloads and checks it, ends, and the updater takes its place.
cp "$app/book.exe" "$tmp/old.exe"
"$app/book.exe" >"$tmp/run1.log" 2>&1 &
first=$!
wait_for "grep -q 'update downloaded and verified' '$tmp/run1.log'" || fail "no update: $(cat "$tmp/run1.log")"
wait "$first" || true
wait_for "cmp -s '$app/book.exe' '$tmp/new.exe'" || fail "not replaced"
# The replaced program started: it removed the updater and the backup.
wait_for "[ ! -e '$app/qkpusoft.exe' ] && [ ! -e '$app/book.exe.old' ]" || fail "replaced program did not start"
"$qkb" exe-info "$app/book.exe" | grep -q '^version=1.1$' || fail "not version 1.1"
stop_programs
wait_for "! ls /proc/[0-9]*/exe -l 2>/dev/null | grep -q '$app/'" || true

# Version 1.2 is released, then its file on the server is altered: the copy refuses it.
printf '%s\n' "$password" | "$qkb" exe "$tmp/book" "$tmp/v12.exe" --name "测试书" --version 1.2 \
  --user author --account "$account" >/dev/null
printf '%s\n' "$password" | "$qkb" release "$tmp/book" "$tmp/v12.exe" --user author --account "$account" >/dev/null
served="$tmp/site/books/author/softupdate/qkbook-1-2.exe"
printf '\x01' | dd of="$served" bs=1 seek=1000 conv=notrunc status=none
find "$XDG_CONFIG_HOME" -name inifile.ini -delete # the check ran minutes ago: run it again
cp "$app/book.exe" "$tmp/before.exe"
"$app/book.exe" >"$tmp/run2.log" 2>&1 &
wait_for "grep -q 'update refused' '$tmp/run2.log'" || fail "tampered update: $(cat "$tmp/run2.log")"
stop_programs
cmp "$app/book.exe" "$tmp/before.exe" || fail "program changed by a tampered update"
[ ! -e "$app/qkpusoft.exe" ] && [ ! -e "$app/qkpusoft" ] || fail "tampered download kept"
echo "book program: ok"
