#!/bin/sh
# End-to-end check of "qkb import": files and a folder into a new book, then read back.
# usage: qkb_import.sh QKB
set -u
QKB=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export QKBOOK_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/cfg"
mkdir -p run && chmod 700 run
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p in/site/img in/site/empty in/site/page.files in/more
printf '<html><head><title>Start Page</title></head><body><img src="img/a.gif"></body></html>' > in/site/index.htm
printf 'GIF89a' > in/site/img/a.gif
printf 'skipped' > in/site/page.files/x.txt
printf 'notes' > in/site/notes.txt
printf '<html><head><title>Longer Name</title></head><body>z</body></html>' > in/site/zz.html
printf 'one' > in/more/b.txt
printf 'two' > in/more/a.txt
i=0; while [ $i -lt 230 ]; do printf 'x' > "in/site/empty/../n$i.txt"; i=$((i+1)); done

"$QKB" new book >/dev/null || fail "new"
"$QKB" import book --types htm,txt in/more/b.txt in/more/a.txt in/site > out.txt || { cat out.txt; fail "import"; }
grep -q '^200 entries' out.txt || { cat out.txt; fail "no progress line per 100 entries"; }
tail -1 out.txt | grep -q '^imported 238 entries' || { cat out.txt; fail "summary"; }
# "htm" takes ".html" pages too; with no settings record pages are named after their file.
"$QKB" ls book | cut -f5 | grep -qx zz || fail "the .html page is missing or not named after its file"
"$QKB" ls book | cut -f1,2,3,5 | head -7 > shape.txt
printf '0\t0\t30\ta\n1\t0\t30\tb\n2\t0\t0\tsite\n3\t1\t0\tempty\n4\t1\t0\timg\n5\t1\t10\tindex\n6\t1\t30\tn0\n' > want.txt
cmp -s shape.txt want.txt || { cat shape.txt; fail "tree shape"; }
"$QKB" get book 5 got >/dev/null || fail "get page"
page=$(ls got/*.htm) || fail "no page"
folder=$(ls -d got/*.files) || fail "no resource folder"
cmp -s "$folder/aqk1.gif" in/site/img/a.gif || fail "picture not with the page"
grep -q 'files\\aqk1.gif' "$page" || fail "reference not rewritten"
leftover=$(find run -mindepth 1)
[ -z "$leftover" ] || fail "scratch folders left behind: $leftover"

# The book's settings record names pages after their title when setting 43 is off.
"$QKB" new book2 >/dev/null || fail "new book2"
mkdir -p book2/db/upset && head -c 1728 /dev/zero > book2/db/upset/booksoftinis
"$QKB" import book2 in/site/index.htm in/site/zz.html >/dev/null || fail "import into book2"
[ "$("$QKB" ls book2 | cut -f5 | tr '\n' '|')" = "start page|longer name|" ] || { "$QKB" ls book2; fail "not named after the titles"; }

# Pictures used only through style: a linked sheet in a subfolder and a style attribute.
mkdir -p in/styled/css in/styled/img
printf '<html><head><title>Styled</title><link rel="stylesheet" href="css/look.css"></head><body><div style="background:url(img/dot.png)">x</div></body></html>' > in/styled/page.htm
printf 'body { background: url("../img/back.png") }' > in/styled/css/look.css
printf 'BACKPNG' > in/styled/img/back.png
printf 'DOTPNG' > in/styled/img/dot.png
"$QKB" import book2 in/styled/page.htm >/dev/null || fail "import styled page"
"$QKB" get book2 2 got2 >/dev/null || fail "get styled page"
styled=$(ls got2/*.htm) && sfolder=$(ls -d got2/*.files) || fail "styled page or its folder missing"
grep -q 'url(.*files/dotqk1.png)' "$styled" || { cat "$styled"; fail "style attribute not rewritten"; }
cmp -s "$sfolder/dotqk1.png" in/styled/img/dot.png || fail "picture of the style attribute missing"
sheet=$(sed -n 's/.*href="[^"]*files\\\([^"]*\.css\)".*/\1/p' "$styled")
[ -n "$sheet" ] && [ -f "$sfolder/$sheet" ] || { cat "$styled"; fail "style sheet not copied"; }
back=$(sed -n 's/.*url("\([^"]*\)").*/\1/p' "$sfolder/$sheet")
cmp -s "$sfolder/$back" in/styled/img/back.png || { cat "$sfolder/$sheet"; fail "picture of the style sheet missing"; }

# Placement: under entry 0; a folder without a type refused; a missing path refused.
"$QKB" import book --under 0 in/more/a.txt >/dev/null || fail "import under"
[ "$("$QKB" ls book | sed -n 2p | cut -f2,5)" = "$(printf '1\ta')" ] || fail "not under entry 0"
if "$QKB" import book --types , in/site 2>err.txt; then fail "no types accepted"; fi
grep -q '至少要选择某一类型文件导入' err.txt || fail "no-type message"
if "$QKB" import book in/nothing 2>/dev/null; then fail "missing path accepted"; fi
echo "qkb import: ok"
