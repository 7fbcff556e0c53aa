#!/bin/sh
# End-to-end check of the qkb book commands on a book of a few entries.
# usage: qkb_book_commands.sh QKB FIXTURES
set -u
QKB=$1
DATA=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_fail() { if "$@" 2>err.txt; then fail "succeeded: $*"; fi; [ -s err.txt ] || fail "no message: $*"; }

cp -r "$DATA/." src
cp src/chapter.rtf "src/第二章.rtf"

"$QKB" new book || fail "new"
[ "$("$QKB" ls book)" = "" ] || fail "a new book lists entries"
expect_fail "$QKB" new book

"$QKB" add book src/chapter.rtf >/dev/null || fail "add rtf"
"$QKB" add book --under 0 src/page.htm >/dev/null || fail "add page"
"$QKB" add book --before 0 --name 图片 src/picture.png >/dev/null || fail "add picture"
"$QKB" add book --after 2 "src/第二章.rtf" >/dev/null || fail "add second chapter"
"$QKB" add book --under 3 >/dev/null || fail "add empty"

"$QKB" ls book > ls.txt || fail "ls"
cut -f1,2,3,5 ls.txt > shape.txt
printf '0\t0\t27\t图片\n1\t0\t0\tchapter\n2\t1\t10\tpage\n3\t1\t0\t第二章\n4\t2\t0\t目录5\n' > want.txt
cmp -s shape.txt want.txt || { cat ls.txt; fail "ls shows the wrong tree"; }
awk -F '\t' '$1 != 4 && $4 <= 252 { exit 1 }' ls.txt || fail "entries with content have no data length"
awk -F '\t' '$1 == 4 && $4 != 0 { exit 1 }' ls.txt || fail "the empty entry has a data length"

"$QKB" get book 2 out/page > /dev/null || fail "get page"
# The page is stored as the desktop program stores it: under the entry's name, its pictures in
# the folder of that name and the references pointing there.
page=$(ls out/page/*.htm) || fail "no page"
stem=$(basename "$page" .htm)
grep -q "<p>A page with pictures.</p>" "$page" || fail "page text differs"
grep -qF "src=\"$stem.files\\a.png\"" "$page" || fail "page does not point at its pictures"
cmp -s "out/page/$stem.files/a.png" src/page.files/a.png || fail "page picture differs"
cmp -s "out/page/$stem.files/img/b.gif" src/page.files/img/b.gif || fail "sub-folder picture differs"
"$QKB" get book 0 out/pic > /dev/null || fail "get picture"
cmp -s out/pic/picture.png src/picture.png || fail "picture differs"
"$QKB" get book 3 out/ch > /dev/null || fail "get chapter"
cmp -s "out/ch/第二章.rtf" src/chapter.rtf || fail "chapter differs"
expect_fail "$QKB" get book 4 out/none
expect_fail "$QKB" get book 99 out/none
expect_fail "$QKB" get book x out/none

"$QKB" inner book inner.bin || fail "inner"
[ "$(od -An -tu4 -N4 inner.bin | tr -d ' ')" = 196 ] || fail "inner image does not start with 196"
[ "$(od -An -td4 -j60 -N4 inner.bin | tr -d ' ')" = 5 ] || fail "header entry count"
[ "$(od -An -td4 -j148 -N4 inner.bin | tr -d ' ')" = 376 ] || fail "header record size"

# Keys: a book made with other keys is unreadable without them; stored keys are used.
"$QKB" new --keys 5,77 keyed || fail "new keyed"
"$QKB" add --keys 5,77 keyed --name one >/dev/null || fail "add keyed"
expect_fail "$QKB" ls keyed
[ "$("$QKB" ls --keys 5,77 keyed | cut -f5)" = one ] || fail "ls with keys"
printf '[keys]\r\ndajm=5\r\nreaddajm=77\r\n' > keyed/bookkeys.ini
[ "$("$QKB" ls keyed | cut -f5)" = one ] || fail "ls with stored keys"
expect_fail "$QKB" ls --keys 5 keyed

# Errors: no book, bad arguments, a damaged catalog (which is left in place).
expect_fail "$QKB" ls nowhere
expect_fail "$QKB" add book --under 77
expect_fail "$QKB" add book src/missing.rtf
expect_fail "$QKB" add book --bogus 1
printf '\002broken catalog data' > book/mltreefile
expect_fail "$QKB" ls book
[ -f book/mltreefile ] || fail "a damaged catalog was removed"
printf '\063' > book/mltreefile
expect_fail "$QKB" ls book
echo "qkb book commands: ok"
