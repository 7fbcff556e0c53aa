#!/bin/sh
# End-to-end check of "qkb new-doc" and "qkb convert" with LibreOffice on a book made with qkb.
# usage: qkb_office_commands.sh QKB FIXTURES
set -u
QKB=$1
FIX=$2
command -v soffice >/dev/null 2>&1 || { echo "LibreOffice is not installed: skipped"; exit 0; }
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export QKBOOK_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/cfg"
mkdir -p run && chmod 700 run
fail() { echo "FAIL: $*" >&2; exit 1; }
kind() { "$QKB" ls book | awk -F'\t' -v i="$1" '$1 == i { print $3 }'; }

"$QKB" new book >/dev/null || fail "new"
"$QKB" add book "$FIX/picture.docx" >/dev/null || fail "add docx"
printf '<html><body><p>Page words</p></body></html>' > p.htm
"$QKB" add book p.htm >/dev/null || fail "add page"
[ "$(kind 0)" = 42 ] || fail "the docx entry is not kind 42"

"$QKB" convert book 0 --to page || fail "convert to page"
[ "$(kind 0)" = 10 ] || fail "converted Word entry is not a page"
"$QKB" get book 0 got >/dev/null || fail "get page"
ls -d got/*.files >/dev/null 2>&1 || fail "no resource folder"
[ "$(find got -name '*.png' | wc -l)" = 1 ] || fail "the picture did not come along"
"$QKB" text book 0 | grep -q 'second paragraph' || fail "page text"

"$QKB" convert book 1 --to text || fail "page to text"
[ "$(kind 1)" = 0 ] || fail "converted page is not rich text"
"$QKB" text book 1 | grep -q 'Page words' || fail "text of the converted page"
"$QKB" convert book 1 --to page 2> err.txt && fail "rich text converted to a page"
grep -q 'word' err.txt || fail "refusal message"

# "After" is the catalog's add command: the last among the entry's siblings.
n=$("$QKB" new-doc book word --after 0) || fail "new-doc word"
[ "$n" = 2 ] || fail "new Word entry at $n, not last among the top-level entries"
[ "$(kind 2)" = 2 ] || fail "new Word entry is not kind 2"
n=$("$QKB" new-doc book excel) || fail "new-doc excel"
[ "$(kind "$n")" = 3 ] || fail "new Excel entry is not kind 3"
[ -f home/office/neww.doc ] && [ -f home/office/newe.xls ] || fail "blank templates not kept"
leftover=$(find run -name 'convert-*' -o -name 'new-doc-*')
[ -z "$leftover" ] || fail "scratch folders left behind: $leftover"
echo ok
