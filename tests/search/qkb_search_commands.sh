#!/bin/sh
# The qkb search commands on a real book: pinyin, search, text, index and split.
# usage: qkb_search_commands.sh QKB
set -u
QKB=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export QKBOOK_HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/run"
mkdir -p run && chmod 700 run
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$("$QKB" pinyin 目录搜索 '第3章' 'abc 12' '吖')" = "$(printf 'MLSS\nD3Z\nabc 12\n ')" ] ||
  fail "pinyin arguments"
[ "$(printf '学习\r\n北京\n' | "$QKB" pinyin)" = "$(printf 'XX\nBJ')" ] || fail "pinyin stdin"

mkdir src
printf '{\\rtf1\\ansi\\ansicpg936 Rich river text\\par second line}' > src/长江.rtf
printf '<html><head><title>t</title></head><body><p>Yellow <b>river</b> page</p></body></html>' > src/黄河.htm
printf 'plain notes\r\nabout the sea\r\n' > src/notes.txt
"$QKB" new book >/dev/null || fail "new"
"$QKB" add book src/长江.rtf >/dev/null || fail "add rtf"
"$QKB" add book src/黄河.htm >/dev/null || fail "add page"
"$QKB" add book --under 1 src/notes.txt >/dev/null || fail "add text"

[ "$("$QKB" search book cj)" = "$(printf '0\t长江')" ] || fail "initials search"
"$QKB" search book cj --no-pinyin >/dev/null && fail "initials without pinyin"
[ "$("$QKB" search book NOTES)" = "$(printf '2\tnotes')" ] || fail "name search"
[ "$("$QKB" search book river --mode text)" = "$(printf '0\t长江')" ] ||
  fail "page found before it has a search text file"
[ "$("$QKB" index book)" = "1" ] || fail "index writes the page's search text"
[ "$("$QKB" index book)" = "0" ] || fail "second index writes again"
[ "$("$QKB" search book river --mode text)" = "$(printf '0\t长江\n1\t黄河')" ] || fail "full text"
[ "$("$QKB" search book sea --mode text --under 1)" = "$(printf '2\tnotes')" ] || fail "scope"
"$QKB" search book river --mode text --under 2 >/dev/null; [ $? -eq 1 ] || fail "no hit exit"
"$QKB" search book '  ' >/dev/null 2>&1; [ $? -eq 2 ] || fail "empty query exit"
"$QKB" search book x --mode bogus >/dev/null 2>&1; [ $? -eq 2 ] || fail "bad mode exit"

[ "$("$QKB" text book 1)" = "Yellow river page" ] || fail "page text"
"$QKB" text book 0 | grep -q "Rich river text" || fail "rich text"
[ "$("$QKB" text book 2 | tr -d '\r')" = "$(printf 'plain notes\nabout the sea')" ] ||
  fail "plain text"

{ printf 'preamble\r\n'; printf '2008年5月12日星期一周记\r\nday one\r\n';
  printf '2008年5月13日星期二周记\r\nday two\r\n'; } > src/diary.txt
"$QKB" split book src/diary.txt --before 1 > split.txt || fail "split"
[ "$(cut -f2 split.txt)" = "$(printf '2008年5月13日星期二周记\npreamble')" ] ||
  { cat split.txt; fail "split entries"; }
[ "$(cut -f1 split.txt)" = "$(printf '1\n2')" ] || fail "split places"
"$QKB" text book 1 | grep -q "day two" || fail "split entry text"
"$QKB" split book src/missing.txt >/dev/null 2>&1 && fail "split of a missing file"

# Word documents through LibreOffice: their text is indexed and split like text.
if command -v soffice >/dev/null 2>&1; then
  printf 'preface\n2009年1月5日星期一周记\nwinter notes\n2009年1月6日星期二周记\nsnow\n' > src/diary2.txt
  soffice -env:UserInstallation="file://$WORK/lo" --headless --convert-to docx --outdir src \
    src/diary2.txt >/dev/null 2>&1 || fail "no docx made"
  "$QKB" add book src/diary2.docx >/dev/null || fail "add docx"
  "$QKB" search book winter --mode text >/dev/null && fail "a document found before its index"
  [ "$("$QKB" index book --documents)" = "1" ] || fail "document index"
  [ "$("$QKB" search book winter --mode text | cut -f2)" = "diary2" ] || fail "document search"
  "$QKB" split book src/diary2.docx > split2.txt || fail "split docx"
  [ "$(wc -l < split2.txt)" -eq 2 ] || { cat split2.txt; fail "docx pieces"; }
fi
echo ok
