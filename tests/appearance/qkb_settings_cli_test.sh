#!/usr/bin/env bash
# qkb settings and qkb skin-pack on a book made with qkb new/add: values stored with the
# dialogs' clamps land at their record offsets and INI keys; a skin pack lists its skins.
set -euo pipefail
qkb=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export QKBOOK_HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$QKBOOK_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

"$qkb" new "$tmp/book" >/dev/null
echo text >"$tmp/a.txt"
"$qkb" add "$tmp/book" "$tmp/a.txt" >/dev/null

byte() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
start="$tmp/book/db/upset/bookstart1"
display="$tmp/book/db/upset/booksoftinis"

[ "$("$qkb" settings "$tmp/book" set start:229 abc)" = 25 ] || fail "abc"
[ "$(byte "$start" 229)" = 25 ] || fail "byte 229 after abc"
[ "$("$qkb" settings "$tmp/book" set start:229 500)" = 200 ] || fail "500"
[ "$(byte "$start" 229)" = 200 ] || fail "byte 229 after 500"
"$qkb" settings "$tmp/book" set start:428 3 >/dev/null
[ "$(byte "$start" 428)" = 2 ] || fail "home entry"
"$qkb" settings "$tmp/book" set display:1060 1 >/dev/null
[ "$(byte "$display" 1060)" = 2 ] || fail "page-turn time"
"$qkb" settings "$tmp/book" set display:1004 12 >/dev/null
[ "$(byte "$start" 344)" = 12 ] || fail "transition copy"
if "$qkb" settings "$tmp/book" set start:443 在线电子书 2>"$tmp/err"; then fail "default name taken"; fi
grep -q '请输入书名！' "$tmp/err" || fail "refusal text"
"$qkb" settings "$tmp/book" set 'db/txtinifile.ini[txt]bttxt' 标题 >/dev/null
iconv -f GBK -t UTF-8 "$tmp/book/db/txtinifile.ini" | grep -q '^bttxt=标题' || fail "bttxt"
printf 'GIF89a' >"$tmp/logo.gif"
"$qkb" settings "$tmp/book" set 'db/setinifile.ini[pic]btimg' "$tmp/logo.gif" >/dev/null
[ -f "$tmp/book/db/pic/windowtb.gif" ] || fail "banner not stored"
"$qkb" settings "$tmp/book" set 'db/setinifile.ini[pic]btimg' '' >/dev/null
[ ! -e "$tmp/book/db/pic/windowtb.gif" ] || fail "banner not deleted"
# The version information of book programs: cut to its length, the book version as file
# version, kept packed in the home folder.
"$qkb" settings "$tmp/book" set start:572 2.1.0.3 >/dev/null
[ "$("$qkb" settings "$tmp/book" set 'qksoftinfo.ini[softinfo]ProductVersion' 1.2.3.4-beta)" = 1.2.3.4-be ] ||
  fail "product version cut"
[ -s "$QKBOOK_HOME/qksoftinfo.ini" ] || fail "qksoftinfo.ini not written"
if grep -q ProductVersion "$QKBOOK_HOME/qksoftinfo.ini"; then fail "qksoftinfo.ini not packed"; fi
[ "$("$qkb" settings "$tmp/book" get 'qksoftinfo.ini[softinfo]ProductVersion')" = 1.2.3.4-be ] ||
  fail "product version read back"
# The custom skin: the user's choice, and skin 20 for the book.
printf '[pfname]\r\nname=blue\r\n' >"$tmp/blue.pf"
"$qkb" settings "$tmp/book" set 'inipz.ini[pf]pffile' "$tmp/blue.pf" >/dev/null
[ "$(byte "$display" 1040)" = 20 ] || fail "custom skin not chosen"
grep -q "^pfname=blue" "$XDG_CONFIG_HOME/qkbook/QKwebset/inipz.ini" || fail "inipz.ini"
# The whole list first: grep -q would end the pipe before qkb has written it.
"$qkb" settings "$tmp/book" list >"$tmp/list"
grep -q $'^start:229\t滚动速度(范围1-200)\t200$' "$tmp/list" || fail "list"
[ "$(wc -l <"$tmp/list")" -gt 100 ] || fail "list is short"

mkdir -p "$tmp/skins/2" "$tmp/skins/5"
echo "4,4,4,10,34,58,6,255,255,255," >"$tmp/skins/2/2.txt"
echo "1,1,1," >"$tmp/skins/5/5.txt"
"$qkb" skin-pack "$tmp/pack" "$tmp/skins/2" "$tmp/skins/5"
[ "$("$qkb" skin-pack --list "$tmp/pack" | cut -f1 | tr '\n' ' ')" = "2 5 " ] || fail "skin list"
echo ok
