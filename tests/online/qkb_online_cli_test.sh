#!/usr/bin/env bash
# qkb server-config, server-test, account add and login against the real local stack, started
# on free loopback ports and stopped at the end (also on failure).
set -euo pipefail
qkb=$1
source "$(dirname "$0")/local_stack.sh"

# A configuration file, then the confirming procedure with its steps.
printf '%s\n' "$(val ftppassword)" | "$qkb" server-config "$tmp/author.pz" --web "127.0.0.1:$http" \
  --ftp-path books/author/ --http-path books/author --ftp-user author --port "$ftp" --space 50
[ "$(stat -c %a "$tmp/author.pz")" = 600 ] || fail "configuration file mode"
out=$("$qkb" server-test --config "$tmp/author.pz" --passive)
grep -q '^step 12: ' <<<"$out" || fail "no step 12: $out"
grep -q '^step 22: fetch http://127.0.0.1:'"$http"'/books/author/data/qktest.asp' <<<"$out" || fail "no fetch: $out"
grep -q '配置成功' <<<"$out" || fail "not confirmed: $out"
[ -f "$tmp/site/books/author/data/qktest.asp" ] || fail "test page not on the server"
[ "$(stat -c %a "$XDG_CONFIG_HOME/qkbook/QKwebset/author/webauthor")" = 600 ] || fail "saved mode"

# A wrong FTP port fails with the network message and its step number.
printf 'x\n' | "$qkb" server-config "$tmp/bad.pz" --web "127.0.0.1:$http" --ftp-path books/author \
  --http-path books/author --ftp-user author --port 1
if err=$("$qkb" server-test --config "$tmp/bad.pz" --user author 2>&1); then fail "bad config passed"; fi
grep -q '网络连接失败!可能是配置不正确!12' <<<"$err" || fail "message: $err"

# Reader accounts through the account tool, then logins.
printf 'readpw12\n' | "$qkb" account add --book "$tmp/site/books/author" --user reader1 \
  --password-stdin --read 7 --levels 2-3 --points 12 --expires 2099-01-01 >/dev/null
out=$(printf 'readpw12\n' | "$qkb" login "http://127.0.0.1:$http/books/author/userlogin/author.asp" reader1)
grep -qx 'reply=success' <<<"$out" || fail "login: $out"
grep -qx 'isread=7' <<<"$out" || fail "isread: $out"
grep -qx 'mljbs=,2,3,0,' <<<"$out" || fail "mljbs: $out"
grep -qx 'totaljf=12' <<<"$out" || fail "totaljf: $out"
# qkb logged out at its end, so a second program may log in.
printf 'readpw12\n' | "$qkb" login "http://127.0.0.1:$http/books/author/userlogin/author.asp" reader1 >/dev/null
if printf 'nope\n' | "$qkb" login "http://127.0.0.1:$http/books/author/userlogin/author.asp" reader1 >"$tmp/o" 2>&1; then
  fail "wrong password accepted"
fi
grep -qx 'reply=wrong' "$tmp/o" || fail "wrong: $(cat "$tmp/o")"
out=$(printf '%s\n' "$(val password)" | "$qkb" login "http://127.0.0.1:$http/account/login.asp" author --author)
grep -qx 'useset=0' <<<"$out" || fail "author: $out"
grep -q 'userps' <<<"$out" && fail "the FTP password was printed"
echo "qkb online commands: ok"
