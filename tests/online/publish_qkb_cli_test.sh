#!/usr/bin/env bash
# qkb new/add, qkb publish and qkb fetch against the real local stack, started on free loopback
# ports and stopped at the end (also on failure).
set -euo pipefail
qkb=$1
source "$(dirname "$0")/local_stack.sh"
account="http://127.0.0.1:$http/account/"
book="http://127.0.0.1:$http/books/author/"

# A book made only with qkb new/add (default keys): a page with a picture, a picture, a PDF.
mkdir -p "$tmp/src/page.files"
printf '<html><body>page <img src="page.files/a.png"></body></html>' >"$tmp/src/page.htm"
head -c 3000 /dev/urandom >"$tmp/src/page.files/a.png"
# The stack's author account has the default space limit of 1 MB (about 24 KB free).
head -c 12000 /dev/urandom >"$tmp/src/photo.png"
printf '%%PDF-1.4\n%%%%EOF\n' >"$tmp/src/doc.pdf"
"$qkb" new "$tmp/book"
for f in page.htm photo.png doc.pdf; do "$qkb" add "$tmp/book" "$tmp/src/$f" >/dev/null; done

out=$(printf '%s\n' "$(val password)" | "$qkb" publish "$tmp/book" --user author --account "$account")
grep -q '^entries=3 ' <<<"$out" || fail "publish: $out"
grep -q 'catalog=sent' <<<"$out" || fail "catalog: $out"
[ -f "$tmp/site/books/author/mldata/mltreefile.zip" ] || fail "no catalog on the server"
[ -f "$tmp/site/books/author/userlogin/qkwebpath.asp" ] || fail "no parameter page"

# Nothing changed: no entry goes up again (qkb logged out, so the account may log in again).
out=$(printf '%s\n' "$(val password)" | "$qkb" publish "$tmp/book" --user author --account "$account" --resume)
grep -q '^entries=0 files=2 catalog=sent' <<<"$out" || fail "second publish: $out"

# A wrong password is refused before anything is sent.
if printf 'wrong\n' | "$qkb" publish "$tmp/book" --user author --account "$account" >/dev/null 2>&1; then
  fail "wrong password accepted"
fi

# A reader reads everything back, byte for byte.
printf 'readpw12\n' | php "$root/server/tools/account.php" reader add --book "$tmp/site/books/author" \
  --user reader1 --password-stdin --read 5 --points 4 >/dev/null
out=$(printf 'readpw12\n' | "$qkb" fetch "$book" --user reader1 --all --out "$tmp/read")
grep -q '^entries=3 points=4' <<<"$out" || fail "fetch: $out"
grep -q '^read=3 refused=0 charged=0 points=4' <<<"$out" || fail "fetch all: $out"
grep -q 'page <img' "$tmp/read/0/"*.htm || fail "page differs"
cmp "$tmp/read/0/"*.files/a.png "$tmp/src/page.files/a.png" || fail "page picture differs"
cmp "$tmp/read/1/"*.png "$tmp/src/photo.png" || fail "picture differs"
cmp "$tmp/read/2/"*.pdf "$tmp/src/doc.pdf" || fail "pdf differs"
# The reader-mode scratch folders are cleared at the end; the download cache (book id + "`1")
# stays, so that the next run neither downloads nor pays again.
[ -z "$(find "$XDG_RUNTIME_DIR/qkbook/webtmpdatao" -type f -not -path '*`1/*' 2>/dev/null)" ] || fail "scratch left"
[ -n "$(find "$XDG_RUNTIME_DIR/qkbook/webtmpdatao" -type f -path '*`1/*' 2>/dev/null)" ] || fail "no download cache"
if printf 'bad\n' | "$qkb" fetch "$book" --user reader1 >/dev/null 2>&1; then fail "bad reader login"; fi
echo "publish/fetch: ok"
