#!/bin/sh
# End-to-end check of qkb attach/attachments/detach/attachment and password/check-password.
# usage: qkb_attachments_passwords.sh QKB
set -u
QKB=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_fail() { if "$@" 2>err.txt; then fail "succeeded: $*"; fi; [ -s err.txt ] || fail "no message: $*"; }

mkdir src
printf 'one' > src/a.txt
head -c 5000 /dev/urandom > src/b.bin
printf 'x' > "src/说明.txt"
name70=$(printf '%066d' 0).doc
printf 'doc' > "src/$name70"

"$QKB" new book >/dev/null || fail "new"
"$QKB" add book --name top >/dev/null || fail "add top"
"$QKB" add book --under 0 --name child >/dev/null || fail "add child"
"$QKB" add book --under 1 --name grandchild >/dev/null || fail "add grandchild"

[ -z "$("$QKB" attachments book 0)" ] || fail "a new entry lists attachments"
"$QKB" attach book 0 src/b.bin src/a.txt "src/说明.txt" || fail "attach"
"$QKB" attachments book 0 > list.txt || fail "attachments"
printf '1\ta.txt\t1\n2\tb.bin\t5\n3\t说明.txt\t1\n' > want.txt
cmp -s list.txt want.txt || { cat list.txt; fail "wrong list"; }
"$QKB" attachment book 0 2 out.bin || fail "save"
cmp -s out.bin src/b.bin || fail "saved attachment differs"
"$QKB" detach book 0 2 || fail "detach"
printf '1\ta.txt\t1\n2\t说明.txt\t1\n' > want.txt
"$QKB" attachments book 0 > list.txt
cmp -s list.txt want.txt || { cat list.txt; fail "wrong list after detach"; }
"$QKB" attachment book 0 2 out.txt && [ "$(cat out.txt)" = x ] || fail "renumbered attachment"
expect_fail "$QKB" attachment book 0 3 out.txt
expect_fail "$QKB" detach book 0 0
expect_fail "$QKB" attach book 9 src/a.txt
expect_fail "$QKB" attach book 0 src/missing.txt
"$QKB" attach book 1 "src/$name70" || fail "attach long name"
[ "$("$QKB" attachments book 1 | cut -f2)" = "$(printf '%056d' 0)~70.doc" ] || fail "long name rule"

# Passwords: inheritance three levels down, the wrong old password, removal.
"$QKB" check-password book 2 </dev/null | grep -q "no password" || fail "unprotected entry"
printf 'secret\n' | "$QKB" password book 0 --inherit || fail "set password"
printf 'secret\n' | "$QKB" check-password book 0 || fail "right password refused"
expect_fail sh -c "printf 'nope\n' | '$QKB' check-password book 0"
printf 'secret\n' | "$QKB" check-password book 2 > out.txt || fail "inherited password refused"
grep -q "protected by entry 0" out.txt || fail "inheritance not reported"
expect_fail sh -c "printf 'wrong\nnew\n' | '$QKB' password book 0 --old-stdin"
printf 'secret\n' | "$QKB" check-password book 0 || fail "a wrong old password changed it"
printf 'secret\n\n' | "$QKB" password book 0 --old-stdin || fail "remove password"
"$QKB" check-password book 2 </dev/null | grep -q "no password" || fail "protection not removed"
# The attachments are still there after the catalog was saved again.
[ "$("$QKB" attachments book 0 | wc -l)" = 2 ] || fail "attachments lost"
# They move with their entry, and go with it when the recycle bin is emptied.
"$QKB" edit book move 1 end >/dev/null || fail "move"
[ "$("$QKB" attachments book 1 | wc -l)" = 1 ] || fail "attachments left behind by a move"
[ "$(ls book/*.fj book/*/*.fj 2>/dev/null | wc -l)" = 2 ] || fail "attachment files"
"$QKB" edit book delete 0 1 >/dev/null || fail "delete"
"$QKB" edit book bin-empty >/dev/null || fail "bin-empty"
[ "$(ls book/*.fj book/*/*.fj 2>/dev/null | wc -l)" = 0 ] || fail "attachment files outlive their entries"
echo ok
