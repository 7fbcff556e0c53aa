#!/bin/sh
# The exports end to end: a book made with qkb new/add, exported as a help file (compiled by
# chmcmd, read back with extract_chmLib), a web site, entry files and an EPUB (epubcheck).
# usage: qkb_export.sh QKB DATA
set -u
QKB=$1
DATA=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export QKBOOK_HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/cfg"
mkdir -p run && chmod 700 run
fail() { echo "FAIL: $*" >&2; exit 1; }
gbk() { iconv -f gbk -t utf-8 "$1"; }

"$QKB" new book >/dev/null || fail "new"
add() { "$QKB" add book "$@" >/dev/null || fail "add $*"; }
add --name 封面 "$DATA/cover.htm"                 # 0
add --after 0 --name 第一章 "$DATA/chapter.rtf"    # 1
add --under 1 --name 第一节 "$DATA/section.txt"    # 2
add --under 1 --name 图片 "$DATA/picture.gif"      # 3
add --after 1 --name 第二章                        # 4
add --under 4 --name Word文档 "$DATA/report.doc"   # 5
add --after 4 --name 'a/b*c' "$DATA/colours.bmp"   # 6

# --- Help file -------------------------------------------------------------------------
"$QKB" export chm book out.chm --home > chm.txt 2>&1 || { cat chm.txt; fail "chm export"; }
grep -q '(5 pages' chm.txt || { cat chm.txt; fail "chm page count"; }
[ -s out.chm ] || fail "no chm"
[ ! -e "chm源文件" ] || fail "source folder left behind"
mkdir x && extract_chmLib out.chm x >/dev/null || fail "extract_chmLib"
for f in index.htm qkblank.htm hhc.hhc hhk.hhk; do [ -f "x/$f" ] || fail "chm lacks $f"; done
# Every page the contents name is in the file, and so is every link target of every page.
gbk x/hhc.hhc | grep -o 'name="Local" value="[^"]*"' | sed 's/.*value="//; s/"$//' > locals.txt
[ "$(wc -l < locals.txt)" -eq 6 ] || { cat locals.txt; fail "contents items"; }
while read -r p; do [ -f "x/$p" ] || fail "contents names missing $p"; done < locals.txt
ls x/*.gif x/*.bmp >/dev/null 2>&1 || fail "pictures not in the chm"
cover=$(sed -n 2p locals.txt)
gbk "x/$cover" > cover.txt
grep -q '<title>封面</title>' cover.txt || fail "page title"
grep -q 'http://ml-' cover.txt && fail "internal link left"
grep -o 'href="[^"]*"' cover.txt | sed 's/href="//; s/"$//' | while read -r h; do
  [ "$h" = "没有这一章" ] && continue # a missing name stays as it was
  [ -f "x/$h" ] || fail "link to $h goes nowhere"
done || exit 1
[ "$(grep -o 'href="' cover.txt | wc -l)" -eq 3 ] || fail "cover links"
grep -q "qkblank.htm" cover.txt || fail "link to an entry without content"

# Without a catalog nothing is written.
"$QKB" new empty >/dev/null
if "$QKB" export chm empty e.chm 2>err.txt; then fail "empty book exported"; fi
grep -q '没有数据' err.txt || fail "empty catalog message"
[ ! -e e.chm ] || fail "output of a failed export"

# --- Web site --------------------------------------------------------------------------
"$QKB" export site book site > site.txt || fail "site export"
for f in index.htm menu.htm QKDXTree.js QKSOFT.js theme.css folder.gif folderopen.gif home.gif \
         page.gif bookpath/fristweb.htm bookpath/0.htm bookpath/2/2.txt bookpath/2/3.gif \
         bookpath/5/5.doc bookpath/6.bmp; do
  [ -f "site/$f" ] || fail "site lacks $f"
done
gbk site/menu.htm | grep -q "\[null,'第二章','bookpath/qkblank.htm',null," || fail "menu array"
gbk site/bookpath/0.htm | grep -q '<title>封面</title>' || fail "site page title"

# --- Entry files -----------------------------------------------------------------------
"$QKB" export files book 1 files > files.txt || fail "files export"
[ -f "files/第一章.rtf" ] && [ -f "files/第一章/第一节.txt" ] && [ -f "files/第一章/图片.gif" ] ||
  { find files; fail "branch layout"; }
cmp -s "files/第一章/图片.gif" "$DATA/picture.gif" || fail "picture changed"
# Two entries of one name keep a file each.
"$QKB" new twins >/dev/null && "$QKB" add twins --name 卷 >/dev/null &&
  "$QKB" add twins --under 0 --name 第一节 "$DATA/section.txt" >/dev/null &&
  "$QKB" add twins --under 0 --name 第一节 "$DATA/section.txt" >/dev/null || fail "twins book"
"$QKB" export files twins 0 twinfiles >/dev/null || fail "twins export"
[ -f "twinfiles/卷/第一节.txt" ] && [ -f "twinfiles/卷/第一节_2.txt" ] ||
  { find twinfiles; fail "one file written over the other"; }
"$QKB" export entry book 6 out.bmp >/dev/null || fail "entry export"
cmp -s out.bmp "$DATA/colours.bmp" || fail "entry file changed"
if "$QKB" export entry book 4 none.rtf 2>/dev/null; then fail "entry without content"; fi
[ ! -e none.rtf ] || fail "file left for an entry without content"

# --- EPUB ------------------------------------------------------------------------------
"$QKB" export epub book out.epub > epub.txt || fail "epub export"
grep -q '(5 documents, 3 pictures)' epub.txt || { cat epub.txt; fail "epub contents"; }
if [ -f /usr/share/java/epubcheck.jar ]; then
  java -jar /usr/share/java/epubcheck.jar out.epub > check.txt 2>&1 || { cat check.txt; fail "epubcheck"; }
else
  epubcheck out.epub > check.txt 2>&1 || { cat check.txt; fail "epubcheck"; }
fi
grep -q '0 fatals / 0 errors' check.txt || { cat check.txt; fail "epubcheck errors"; }
touch plain
if "$QKB" export epub book plain/x.epub 2>/dev/null; then fail "epub under a file"; fi

# --- Printing through the desktop program -----------------------------------------------
if [ -x "$(dirname "$QKB")/qkbook" ] && command -v pdftotext >/dev/null; then
  "$QKB" print book 1 --pdf chapter.pdf > print.txt 2>&1 || { cat print.txt; fail "print"; }
  pdftotext chapter.pdf - | grep -q 'Chapter one' || fail "printed text"
  "$QKB" print book 0 --pdf cover.pdf > print.txt 2>&1 || { cat print.txt; fail "print page"; }
  pdftotext cover.pdf - | grep -q '欢迎阅读' || fail "printed page text"
  if "$QKB" print book 99 --pdf none.pdf 2>/dev/null; then fail "print of a missing entry"; fi
  [ ! -e none.pdf ] || fail "pdf of a missing entry"
fi

echo "qkb export: ok"
