#!/usr/bin/python3
"""Integration test of the site kit against the real local stack (scripts/server: PHP's
built-in server with the router, and pyftpdlib), started on free loopback ports over a
temporary site folder and stopped at the end, also when a test fails."""

import ftplib
import http.client
import http.cookiejar
import io
import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PHP = shutil.which("php8.2") or shutil.which("php") or "php"
ACCOUNT_TOOL = os.path.join(ROOT, "server", "tools", "account.php")

INJECTIONS = [
    "' OR '1'='1",
    "x' OR 1=1 --",
    "author'--",
    "1; DROP TABLE users; --",
    "\" OR \"\"=\"",
    "') OR ('a'='a",
    "1 OR 1=1",
    "%",
    "_",
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def param(text, key):
    """The parameter-text lookup the program does: first marker wins, value up to the next."""
    marker = b"!=!" + key.encode() + b"!=!"
    p = text.find(marker)
    if p < 0:
        return None
    p += len(marker)
    e = text.find(b"!=!", p)
    return text[p:] if e < 0 else text[p:e]


class Stack:
    """scripts/server in a temporary home and site folder."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="qk-site-kit-")
        self.site = os.path.join(self.tmp, "site")
        self.http_port = free_port()
        self.ftp_port = free_port()
        env = dict(os.environ, QKBOOK_HOME=os.path.join(self.tmp, "home"))
        self.proc = subprocess.Popen(
            [os.path.join(ROOT, "scripts", "server"), "--http", str(self.http_port),
             "--ftp", str(self.ftp_port), "--site", self.site],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
            env=env, start_new_session=True)
        self.lines = queue.Queue()
        self.stderr = []
        threading.Thread(target=self._pump, args=(self.proc.stdout, self.lines.put), daemon=True).start()
        threading.Thread(target=self._pump, args=(self.proc.stderr, self.stderr.append), daemon=True).start()
        self.output = []
        deadline = time.monotonic() + 60
        while True:
            try:
                line = self.lines.get(timeout=0.5)
            except queue.Empty:
                line = None
            if line is None:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    self.stop()
                    raise RuntimeError("scripts/server did not start:\n" + "".join(self.output + self.stderr))
                continue
            self.output.append(line)
            if line.startswith("ready"):
                break
        self.base = "http://127.0.0.1:%d/" % self.http_port
        self.book = os.path.join(self.site, "books", "author")
        self.book_url = self.base + "books/author/"
        with open(os.path.join(self.site, "#db", "author-login.txt")) as f:
            self.creds = dict(l.split("=", 1) for l in f.read().split("\n") if "=" in l)

    @staticmethod
    def _pump(stream, sink):
        for raw in iter(stream.readline, b""):
            sink(raw.decode("utf-8", "replace"))

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        for stream in (self.proc.stdout, self.proc.stderr):
            stream.close()
        return self.proc.returncode

    def cleanup(self):
        shutil.rmtree(self.tmp, ignore_errors=True)


STACK = None


def setUpModule():
    global STACK
    STACK = Stack()


def tearDownModule():
    rc = STACK.stop()
    ports_free = all(_closed(p) for p in (STACK.http_port, STACK.ftp_port))
    STACK.cleanup()
    if rc != 0 or not ports_free:
        raise AssertionError("stack did not stop cleanly: rc=%s ports_free=%s" % (rc, ports_free))


def _closed(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) != 0


def account(*args, password=None, check=True):
    r = subprocess.run([PHP, ACCOUNT_TOOL, *args], input=(password + "\n") if password else None,
                       capture_output=True, text=True, timeout=60)
    if check and r.returncode != 0:
        raise AssertionError("account.php %s failed: %s" % (" ".join(args), r.stderr))
    return r


def reader_row(name):
    for line in account("reader", "list", "--book", STACK.book).stdout.splitlines():
        cols = line.split("\t")
        if cols[0] == name:
            return cols
    return None


def points(name):
    return int(reader_row(name)[9])


class Client:
    """One program or browser: its own cookie jar, GBK query values like the program sends."""

    def __init__(self):
        self.jar = http.cookiejar.CookieJar()
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(self.jar))

    @staticmethod
    def query(params):
        parts = []
        for k, v in params:
            v = v if isinstance(v, bytes) else str(v).encode("gbk")
            parts.append(k + "=" + urllib.parse.quote_from_bytes(v, safe=""))
        return "&".join(parts)

    def request(self, url, params=(), data=None, headers=None, method=None):
        if params:
            url += ("&" if "?" in url else "?") + self.query(params)
        body = urllib.parse.urlencode(data).encode() if data is not None else None
        req = urllib.request.Request(url, data=body, headers=headers or {}, method=method)
        try:
            with self.opener.open(req, timeout=30) as r:
                return r.status, r.headers, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.headers, e.read()

    def get(self, url, params=()):
        return self.request(url, params)[2]

    def login(self, url, user, password, isuser="1", softexit="0"):
        return self.get(url, [("usrname", user), ("psdw", password), ("softver", "2.4.3"),
                              ("isuser", isuser), ("softexit", softexit)])

    def page(self, url, params=(), data=None):
        status, _, body = self.request(url, params, data)
        return status, body.decode("utf-8")


def reader_login_url():
    return STACK.book_url + "userlogin/author.asp"


def add_reader(name, password="pass1234", *opts):
    account("reader", "add", "--book", STACK.book, "--user", name, "--password-stdin", *opts, password=password)


RIGHTS = {}


def add_rights(entries, keys=(10, 170)):
    """The rights copy the program uploads when it publishes: entry id -> (reading level,
    entry level, points)."""
    RIGHTS.update(entries)
    lines = ["qkrights 1", "keys %d %d" % keys]
    lines += ["%s\t%d\t%d\t%d" % ((k,) + v) for k, v in sorted(RIGHTS.items())]
    with open(os.path.join(STACK.book, "#qkrights.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def put_entry(entry_id, stamp, body=b"", sub=""):
    """An entry data file: format byte, 8-byte time stamp, then the rest."""
    folder = os.path.join(STACK.book, "data", sub)
    os.makedirs(folder, exist_ok=True)
    data = bytes([3]) + stamp.to_bytes(8, "little") + body
    with open(os.path.join(folder, entry_id + ".zip"), "wb") as f:
        f.write(data)
    return data


def assert_refused_login(tc, answer):
    tc.assertLessEqual(len(answer), 9, answer)
    tc.assertNotEqual(answer, b"1")


class ReaderLoginTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        add_reader("reader1", "pass1234", "--display", "张三", "--read", "3", "--edit", "2", "--copy", "1",
                   "--print", "4", "--levels", "1,3-5", "--points", "10", "--expires", "2099-12-31",
                   "--email", "r1@example.org")
        add_reader("expired1", "pass1234", "--expires", "2001-01-01")
        add_reader("pending1", "pass1234", "--pending")
        add_reader("读者甲", "密码甲乙丙丁戊己", "--display", "甲")
        add_reader("busy1", "pass1234")
        add_reader("slow1", "pass1234")

    def test_good_login_carries_the_rights(self):
        c = Client()
        a = c.login(reader_login_url(), "reader1", "pass1234")
        self.assertGreater(len(a), 9)
        self.assertNotIn(b"=!isout!=!yes", a)
        self.assertNotIn(b"alread login", a)
        self.assertTrue(a.endswith(b"!=!"))
        expect = {"usedtime": "2099-12-31", "loginname": "张三", "isread": "3", "isedit": "2", "copyjb": "1",
                  "printjb": "4", "mljbs": "1,3-5", "totaljf": "10", "email": "r1@example.org"}
        for k, v in expect.items():
            self.assertEqual(param(a, k), v.encode("gbk"), k)
        self.assertRegex(param(a, "qksid").decode(), "^[0-9a-f]{64}$")
        c.login(reader_login_url(), "reader1", "pass1234", softexit="1")

    def test_gbk_user_name_and_password(self):
        c = Client()
        a = c.login(reader_login_url(), "读者甲", "密码甲乙丙丁戊己")
        self.assertEqual(param(a, "loginname"), "甲".encode("gbk"))
        c.login(reader_login_url(), "读者甲", "密码甲乙丙丁戊己", softexit="1")
        # UTF-8 bytes are not what the program sends: no login with them.
        assert_refused_login(self, Client().login(reader_login_url(), "读者甲".encode(), "密码甲乙丙丁戊己".encode()))

    def test_refusals_are_short_and_never_1(self):
        cases = [("reader1", "wrong"), ("reader1", ""), ("", "pass1234"), ("nobody", "pass1234"),
                 ("READER1", "pass1234"), ("pending1", "pass1234")]
        for user, pw in cases:
            with self.subTest(user=user, pw=pw):
                assert_refused_login(self, Client().login(reader_login_url(), user, pw))

    def test_expired(self):
        self.assertIn(b"=!isout!=!yes", Client().login(reader_login_url(), "expired1", "pass1234"))
        # The expiry is told only to whoever knows the password.
        assert_refused_login(self, Client().login(reader_login_url(), "expired1", "nope"))

    def test_already_logged_in_and_logout(self):
        a, b = Client(), Client()
        self.assertGreater(len(a.login(reader_login_url(), "busy1", "pass1234")), 12)
        self.assertEqual(b.login(reader_login_url(), "busy1", "pass1234"), b"alread login")
        # The same program logging in again keeps working.
        self.assertIsNotNone(param(a.login(reader_login_url(), "busy1", "pass1234"), "qksid"))
        # A logout needs the password too.
        assert_refused_login(self, b.login(reader_login_url(), "busy1", "bad", softexit="1"))
        self.assertEqual(b.login(reader_login_url(), "busy1", "pass1234"), b"alread login")
        a.login(reader_login_url(), "busy1", "pass1234", softexit="1")
        self.assertIsNotNone(param(b.login(reader_login_url(), "busy1", "pass1234"), "qksid"))
        b.login(reader_login_url(), "busy1", "pass1234", softexit="1")

    def test_in_use_ends_after_the_session_timeout(self):
        account("book", "set", "--book", STACK.book, "session_timeout", "1")
        try:
            self.assertIsNotNone(param(Client().login(reader_login_url(), "slow1", "pass1234"), "qksid"))
            time.sleep(2.2)
            self.assertIsNotNone(param(Client().login(reader_login_url(), "slow1", "pass1234"), "qksid"))
        finally:
            account("book", "set", "--book", STACK.book, "session_timeout", "7200")


class AuthorLoginTest(unittest.TestCase):
    def test_author_created_at_first_start(self):
        self.assertTrue(any('password "%s", server space 10240 MB' % STACK.creds["password"] in l
                            for l in STACK.output), STACK.output)
        mode = os.stat(os.path.join(STACK.site, "#db", "author-login.txt")).st_mode & 0o777
        self.assertEqual(mode, 0o600)
        a = Client().login(STACK.base + "account/login.asp", "author", STACK.creds["password"], isuser="0")
        self.assertEqual(param(a, "useset"), b"0")
        self.assertEqual(param(a, "datapath"), b"books/author")
        # Room for real books: the program reads kjnum as MB and keeps about 1 MB in reserve.
        self.assertEqual(param(a, "kjnum"), b"10240")
        self.assertEqual(param(a, "webname"), ("127.0.0.1:%d" % STACK.http_port).encode())
        self.assertEqual(param(a, "webport"), str(STACK.ftp_port).encode())
        # The FTP account handed out works.
        ftp = ftplib.FTP()
        ftp.connect("127.0.0.1", STACK.ftp_port, timeout=10)
        ftp.login(param(a, "username").decode(), param(a, "userps").decode())
        ftp.cwd(param(a, "ftppath").decode())
        ftp.quit()
        Client().login(STACK.base + "account/login.asp", "author", STACK.creds["password"], "0", "1")

    def test_author_keys(self):
        account("author", "add", "--site", STACK.site, "--user", "writer2", "--password-stdin", "--dajm", "10",
                "--unpack", "20", "--form7show", "拖放", "--softname", "书", "--kjnum", "50",
                "--datapath", "books/writer2", "--ftppath", "books/writer2", "--email", "w@example.org",
                password="w2secret")
        account("author", "add", "--site", STACK.site, "--user", "own3", "--password-stdin", "--useset", "1",
                password="o3secret")
        c = Client()
        a = c.login(STACK.base + "account/login.asp", "writer2", "w2secret", isuser="0")
        expect = {"dajm": "10", "readdajm": str(7 * 20 + 3 * 10), "form7show": "拖放", "softname": "书",
                  "useset": "0", "kjnum": "50", "username": "writer2", "ftppath": "books/writer2",
                  "email": "w@example.org", "isread": "255", "usedtime": "2000-01-01"}
        for k, v in expect.items():
            self.assertEqual(param(a, k), v.encode("gbk"), k)
        self.assertEqual(len(param(a, "userps")), 16)
        self.assertEqual(Client().login(STACK.base + "account/login.asp", "writer2", "w2secret", "0"),
                         b"alread login")
        c.login(STACK.base + "account/login.asp", "writer2", "w2secret", "0", "1")
        own = Client().login(STACK.base + "account/login.asp", "own3", "o3secret", isuser="0")
        self.assertEqual(param(own, "useset"), b"1")
        for k in ("webname", "username", "userps", "ftppath"):
            self.assertIsNone(param(own, k), k)
        assert_refused_login(self, Client().login(STACK.base + "account/login.asp", "writer2", "bad", "0"))

    def test_author_set_changes_only_what_is_given(self):
        account("author", "add", "--site", STACK.site, "--user", "writer4", "--password-stdin", "--kjnum", "1",
                "--display", "四", "--datapath", "books/writer4", "--ftppath", "books/writer4", password="w4secret")
        account("author", "set", "--site", STACK.site, "--user", "writer4", "--kjnum", "4096")
        a = Client().login(STACK.base + "account/login.asp", "writer4", "w4secret", isuser="0")
        self.assertEqual(param(a, "kjnum"), b"4096")
        self.assertEqual(param(a, "ftppath"), b"books/writer4")
        # A new password ends the session the old one opened.
        account("author", "set", "--db-dir", os.path.join(STACK.site, "#db"), "--user", "writer4",
                "--password-stdin", password="w4second")
        self.assertIsNotNone(param(Client().login(STACK.base + "account/login.asp", "writer4", "w4second", "0"),
                                   "qksid"))
        assert_refused_login(self, Client().login(STACK.base + "account/login.asp", "writer4", "w4secret", "0"))
        for args in (["--user", "nobody9", "--kjnum", "5"], ["--user", "writer4"],
                     ["--user", "writer4", "--kjnum", "-1"]):
            with self.subTest(args=args):
                self.assertNotEqual(account("author", "set", "--site", STACK.site, *args, check=False).returncode, 0)


class PointsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        add_reader("payer", "pass1234", "--points", "5")
        add_reader("other", "pass1234", "--points", "7")

    def jfdel(self, client, user, jf, **extra):
        params = [("userbh", user), ("jf", jf)] + list(extra.items())
        return client.get(STACK.book_url + "userlogin/jfdel.asp", params)

    def test_deduct_only_from_the_logged_in_reader_and_never_below_zero(self):
        a, b, anon = Client(), Client(), Client()
        reply = a.login(reader_login_url(), "payer", "pass1234")
        b.login(reader_login_url(), "other", "pass1234")
        self.assertEqual(param(self.jfdel(a, "payer", "3"), "jfdel"), b"ok")
        self.assertEqual(points("payer"), 2)
        self.assertEqual(param(self.jfdel(a, "payer", "3"), "jfdel"), b"nopoints")
        self.assertEqual(points("payer"), 2)
        for bad in ["0", "-1", "abc", "2.5", "", "1e3", " 1", "99999999999999999999"]:
            with self.subTest(jf=bad):
                self.assertNotEqual(param(self.jfdel(a, "payer", bad), "jfdel"), b"ok")
        self.assertEqual(points("payer"), 2)
        # Not for another reader, not without a login.
        self.assertNotEqual(param(self.jfdel(a, "other", "1"), "jfdel"), b"ok")
        self.assertNotEqual(param(self.jfdel(b, "payer", "1"), "jfdel"), b"ok")
        self.assertNotEqual(param(self.jfdel(anon, "payer", "1"), "jfdel"), b"ok")
        self.assertNotEqual(param(self.jfdel(anon, "payer", "1", sid="0" * 64), "jfdel"), b"ok")
        self.assertEqual((points("payer"), points("other")), (2, 7))
        # The session token of the login reply works without the cookie.
        self.assertEqual(param(self.jfdel(anon, "payer", "1", sid=param(reply, "qksid").decode()), "jfdel"), b"ok")
        self.assertEqual(param(self.jfdel(a, "payer", "1"), "jfdel"), b"ok")
        self.assertEqual(points("payer"), 0)
        self.assertEqual(param(self.jfdel(a, "payer", "1"), "jfdel"), b"nopoints")
        self.assertEqual(points("payer"), 0)
        # After the logout the session is gone.
        account("reader", "set", "--book", STACK.book, "--user", "payer", "--points", "3")
        a.login(reader_login_url(), "payer", "pass1234", softexit="1")
        self.assertNotEqual(param(self.jfdel(a, "payer", "1"), "jfdel"), b"ok")
        self.assertEqual(points("payer"), 3)
        b.login(reader_login_url(), "other", "pass1234", softexit="1")


class InjectionTest(unittest.TestCase):
    """Every page's parameters with SQL (and LIKE) metacharacters: nothing gets through and
    the data stays whole."""

    @classmethod
    def setUpClass(cls):
        add_reader("victim", "pass1234", "--points", "9")
        account("index", "add", "--book", STACK.book, "--entry", "{E1}", "--name", "目录一", "--text", "正文")
        add_rights({"{E1}": (0, 0, 0)})

    def test_program_pages(self):
        url = reader_login_url()
        for inj in INJECTIONS:
            with self.subTest(inj=inj):
                for user, pw in [(inj, inj), ("victim", inj), (inj, "pass1234"), ("victim' --", "x")]:
                    assert_refused_login(self, Client().login(url, user, pw))
                    assert_refused_login(self, Client().login(STACK.base + "account/login.asp", user, pw, "0"))
                a = Client()
                a.login(url, "victim", "pass1234")
                for user, jf in [(inj, "1"), ("victim", inj), ("victim' OR '1'='1", "1")]:
                    body = a.get(STACK.book_url + "userlogin/jfdel.asp", [("userbh", user), ("jf", jf)])
                    self.assertNotEqual(param(body, "jfdel"), b"ok")
                for key in ("softver", "dnpath", "bookid", "userid", "psdw"):
                    # (not the owner's name: these wrong passwords would hold its logins back)
                    params = {"softver": "9.0", "dnpath": "http://x/y.exe", "bookid": "b", "userid": "victim",
                              "psdw": "pass1234x"}
                    params[key] = inj
                    self.assertNotIn(b"bookok", a.get(STACK.book_url + "softupdate/softupdate.asp",
                                                      list(params.items())))
                self.assertEqual(param(a.get(STACK.book_url + "softupdate/softup.asp", [("softver", inj)]),
                                       "softpath"), b"")
                self.assertIsNotNone(param(a.get(STACK.book_url + "bookcount/count.asp", [("x", inj)]),
                                           "totalcount"))
                a.login(url, "victim", "pass1234", softexit="1")
        self.assertEqual(points("victim"), 9)

    def test_browser_pages(self):
        for inj in INJECTIONS:
            with self.subTest(inj=inj):
                for base in (STACK.book_url, STACK.base):
                    _, body = Client().page(base + "search/indexsearch.asp", [("linkcs", inj), ("bkid", inj),
                                                                              ("useid", inj)])
                    self.assertIn("找到 0 条", body)
                _, body = Client().page(STACK.book_url + "userlogin/useregsh.asp",
                                        data={"usrname": inj, "psdw": inj, "psdw2": inj, "display": inj})
                self.assertNotIn("用户名：(", body)
                for page in ("userlogin/useinfo.asp", "userlogin/newusersh.asp"):
                    c = Client()
                    _, body = c.page(STACK.book_url + page, [("userbh", inj)],
                                     data={"usrname": inj, "psdw": inj, "login": "1"})
                    self.assertIn('type="password"', body)  # still the login form
                o = Client()
                o.page(STACK.book_url + "userlogin/newusersh.asp",
                       data={"usrname": "author", "psdw": STACK.creds["password"], "login": "1"})
                _, body = o.page(STACK.book_url + "userlogin/newusersh1.asp",
                                 data={"id": inj, "act": "refuse", "csrf": inj})
                self.assertIn("请从审核页面提交", body)
        self.assertIsNotNone(reader_row("victim"))
        self.assertIsNotNone(reader_row("author"))
        # The browser sends the query as UTF-8.
        _, body = Client().page(STACK.book_url + "search/indexsearch.asp", [("linkcs", "目录".encode())])
        self.assertIn('href="http://ml-{E1}"', body)


def getdata(client, f, sid=None, headers=None, method=None):
    params = [("f", f)] + ([("sid", sid)] if sid else [])
    return client.request(STACK.book_url + "userlogin/getdata.asp", params, headers=headers, method=method)


def sid_of(reply):
    v = param(reply, "qksid")
    return v.decode() if v else None


class AttackTest(unittest.TestCase):
    """What an outsider, a reader and a second author tried against the site kit; each row
    got through before."""

    G9 = "{99999999-0000-0000-0000-000000000009}"    # reading level 9, entry level 2, 50 points
    G0 = "{00000000-0000-0000-0000-000000000000}"    # open: level 0, no points

    @classmethod
    def setUpClass(cls):
        add_rights({cls.G9: (9, 2, 50), cls.G0: (0, 0, 0)})
        cls.paid = put_entry(cls.G9, 1000, b"paid content " * 20)
        cls.open = put_entry(cls.G0, 1000, b"open content", sub="4")
        add_reader("rich", "pass1234", "--read", "9", "--levels", "1-3", "--points", "120")
        add_reader("low", "pass1234", "--read", "3", "--levels", "1-3", "--points", "500")
        add_reader("nolevel", "pass1234", "--read", "9", "--levels", "5", "--points", "500")

    def test_second_author_upload_never_runs_and_cannot_reach_another_book(self):
        account("author", "add", "--site", STACK.site, "--user", "mallory", "--password-stdin",
                "--ftp-password-stdin", "--datapath", "books/mallory", "--ftppath", "books/mallory",
                password="mallory-pw\nmallory-ftp")
        evil = b"<?php echo 'R' . 'AN:' . file_get_contents(dirname(__DIR__, 3) . '/#db/author-login.txt');"
        f = ftplib.FTP()
        f.connect("127.0.0.1", STACK.ftp_port, timeout=10)
        f.login("mallory", "mallory-ftp")
        # Another author's book, the account service and the private folder are out of reach.
        for target in ("books/author/userlogin/evil.asp", "books/author/data/userlogin/evil.asp",
                       "account/evil.asp", "search/evil.asp", "#db/evil.asp", "evil.asp"):
            with self.subTest(stor=target), self.assertRaises(ftplib.error_perm):
                f.storbinary("STOR " + target, io.BytesIO(evil))
        for path in ("books/author", "account", "books/author/data"):
            with self.subTest(list=path), self.assertRaises(ftplib.error_perm):
                f.retrlines("LIST " + path, lambda l: None)
        # On the way to its own folder it sees only that way.
        self.assertEqual([n.rsplit("/", 1)[-1] for n in f.nlst("/")], ["books"])
        self.assertEqual([n.rsplit("/", 1)[-1] for n in f.nlst("books")], ["mallory"])
        with self.assertRaises(ftplib.error_perm):
            f.retrbinary("RETR books/author/%23qkrights.txt", lambda b: None)
        # In its own book: pages written over FTP are stored, never run.
        f.cwd("books/mallory")
        for d in ("userlogin", "setini", "data", "data/userlogin"):
            f.mkd(d)
        for target in ("data/userlogin/evil.asp", "userlogin/jfdel.asp", "userlogin/evil.asp", "setini/evil.asp"):
            f.storbinary("STOR " + target, io.BytesIO(evil))
        f.quit()
        mallory = STACK.base + "books/mallory/"
        for page in ("data/userlogin/evil.asp", "userlogin/jfdel.asp", "userlogin/evil.asp", "setini/evil.asp"):
            with self.subTest(get=page):
                status, h, body = Client().request(mallory + page)
                self.assertNotIn(b"RAN:", body)
                self.assertNotIn(STACK.creds["ftppassword"].encode(), body)
        # The kit's own page answered in place of the uploaded one.
        self.assertEqual(param(Client().get(mallory + "userlogin/jfdel.asp"), "jfdel"), b"nologin")
        status, h, body = Client().request(mallory + "setini/evil.asp")
        self.assertEqual((status, body), (200, evil))
        self.assertIn("sandbox", h["Content-Security-Policy"])

    def test_entry_data_needs_a_session_and_the_rights(self):
        f9 = self.G9 + ".zip"
        anon = Client()
        self.assertEqual(anon.request(STACK.book_url + "data/" + urllib.parse.quote(f9))[0], 403)
        status, _, body = getdata(anon, f9)
        self.assertEqual((status, param(body, "getdata")), (403, b"nologin"))
        self.assertEqual(param(getdata(anon, f9, sid="0" * 64)[2], "getdata"), b"nologin")
        for user, why in (("low", b"norights"), ("nolevel", b"norights")):
            with self.subTest(user=user):
                c = Client()
                sid = sid_of(c.login(reader_login_url(), user, "pass1234"))
                status, _, body = getdata(c, f9, sid)
                self.assertEqual((status, param(body, "getdata")), (403, why))
                self.assertNotIn(b"paid content", body)
                # Open entries: any reader.
                status, _, body = getdata(c, "4/" + self.G0 + ".zip", sid)
                self.assertEqual((status, body), (200, self.open))
                c.login(reader_login_url(), user, "pass1234", softexit="1")
        self.assertEqual((points("low"), points("nolevel")), (500, 500))
        for bad in ("../#qkrights.txt", "{x}.zip", self.G9 + ".php", "a/" + f9, f9 + "/x"):
            with self.subTest(bad=bad):
                self.assertEqual(param(getdata(anon, bad)[2], "getdata"), b"badname")

    def test_unpack_key_only_in_the_login_reply(self):
        c = Client()
        reply = c.login(reader_login_url(), "low", "pass1234")
        self.assertEqual((param(reply, "dajm"), param(reply, "readdajm")), (b"10", b"170"))
        c.login(reader_login_url(), "low", "pass1234", softexit="1")

    def test_paid_entry_read_twice_across_two_runs_is_charged_once(self):
        f9 = self.G9 + ".zip"
        for run in range(2):
            c = Client()
            sid = sid_of(c.login(reader_login_url(), "rich", "pass1234"))
            # The program's comparison of the time stamp and HEAD cost nothing.
            status, h, body = getdata(c, f9, sid, {"Range": "bytes=0-14"})
            self.assertEqual((status, body, h["X-Qk-Charged"]), (206, self.paid[:15], "0"))
            self.assertEqual(getdata(c, f9, sid, method="HEAD")[1]["Content-Length"], str(len(self.paid)))
            status, h, body = getdata(c, f9, sid)
            self.assertEqual((status, body), (200, self.paid))
            self.assertEqual((h["X-Qk-Charged"], h["X-Qk-Totaljf"]), ("50" if run == 0 else "0", "70"))
            c.login(reader_login_url(), "rich", "pass1234", softexit="1")
        self.assertEqual(points("rich"), 70)
        # A changed copy costs again; without the points nothing goes out.
        changed = put_entry(self.G9, 2000, b"new content " * 20)
        c = Client()
        sid = sid_of(c.login(reader_login_url(), "rich", "pass1234"))
        status, h, body = getdata(c, f9, sid)
        self.assertEqual((status, body, h["X-Qk-Charged"]), (200, changed, "50"))
        put_entry(self.G9, 3000, b"newer content " * 20)
        status, _, body = getdata(c, f9, sid)
        self.assertEqual((status, param(body, "getdata"), param(body, "totaljf")), (403, b"nopoints", b"20"))
        status, _, body = getdata(c, f9, sid, {"Range": "bytes=15-"})
        self.assertEqual((status, param(body, "getdata")), (403, b"nopoints"))
        self.assertEqual(points("rich"), 20)
        c.login(reader_login_url(), "rich", "pass1234", softexit="1")
        put_entry(self.G9, 1000, b"paid content " * 20)

    def test_a_deleted_or_changed_users_token_is_dead(self):
        add_reader("gone", "pass1234", "--points", "10")
        c = Client()
        sid = sid_of(c.login(reader_login_url(), "gone", "pass1234"))
        self.assertEqual(param(c.get(STACK.book_url + "userlogin/jfdel.asp", [("userbh", "gone"), ("jf", "1"),
                                                                               ("sid", sid)]), "jfdel"), b"ok")
        account("reader", "del", "--book", STACK.book, "--user", "gone")
        add_reader("newcomer", "pass1234", "--read", "9", "--levels", "0-9", "--points", "10")
        add_reader("gone", "pass1234", "--read", "9", "--levels", "0-9", "--points", "10")
        anon = Client()
        for user in ("gone", "newcomer"):
            with self.subTest(user=user):
                body = anon.get(STACK.book_url + "userlogin/jfdel.asp", [("userbh", user), ("jf", "1"), ("sid", sid)])
                self.assertEqual(param(body, "jfdel"), b"nologin")
        self.assertEqual(param(getdata(anon, self.G0 + ".zip", sid)[2], "getdata"), b"nologin")
        # A new password ends the sessions too.
        sid = sid_of(c.login(reader_login_url(), "newcomer", "pass1234"))
        account("reader", "set", "--book", STACK.book, "--user", "newcomer", "--password-stdin", password="pass5678")
        body = anon.get(STACK.book_url + "userlogin/jfdel.asp", [("userbh", "newcomer"), ("jf", "1"), ("sid", sid)])
        self.assertEqual(param(body, "jfdel"), b"nologin")
        self.assertEqual((points("gone"), points("newcomer")), (10, 10))

    def test_cross_site_softupdate_is_refused(self):
        url = STACK.book_url + "softupdate/softupdate.asp"
        check = STACK.book_url + "softupdate/softup.asp"
        before = param(Client().get(check, [("softver", "0.1")]), "softpath")
        o = Client()
        status, headers, _ = o.request(STACK.book_url + "userlogin/useinfo.asp",
                                       data={"usrname": "author", "psdw": STACK.creds["password"], "login": "1"})
        self.assertIn("samesite=strict", headers["Set-Cookie"].lower())
        evil = [("softver", "99.0"), ("dnpath", "http://evil.example/x.exe"), ("bookid", "b"), ("userid", "author")]
        # The owner's browser sends its cookie along with a link or form of another site.
        self.assertNotIn(b"bookok", o.get(url, evil))
        self.assertNotIn(b"bookok", o.request(url, data=dict(evil))[2])
        self.assertNotIn(b"bookok", o.request(url, data=dict(evil, csrf="0" * 64))[2])
        self.assertEqual(param(Client().get(check, [("softver", "0.1")]), "softpath"), before)

    def test_parallel_logins_and_deductions(self):
        import concurrent.futures
        names = ["crowd%02d" % i for i in range(50)]
        for n in names:
            add_reader(n, "pass1234")
        add_reader("spender", "pass1234", "--points", "1000")
        clients = [Client() for _ in names]
        with concurrent.futures.ThreadPoolExecutor(max_workers=50) as pool:
            replies = list(pool.map(lambda a: a[0].login(reader_login_url(), a[1], "pass1234"), zip(clients, names)))
        self.assertEqual([n for n, r in zip(names, replies) if sid_of(r) is None], [])
        c = Client()
        sid = sid_of(c.login(reader_login_url(), "spender", "pass1234"))

        def deduct(_):
            return c.request(STACK.book_url + "userlogin/jfdel.asp", [("userbh", "spender"), ("jf", "1"), ("sid", sid)])

        with concurrent.futures.ThreadPoolExecutor(max_workers=50) as pool:
            results = list(pool.map(deduct, range(200)))
        self.assertEqual([r[0] for r in results if r[0] != 200], [])
        self.assertEqual(sum(param(r[2], "jfdel") == b"ok" for r in results), 200)
        self.assertEqual(points("spender"), 800)
        for cl, n in zip(clients, names):
            cl.login(reader_login_url(), n, "pass1234", softexit="1")

    def test_a_session_past_its_time_out_is_not_read_for_free(self):
        add_reader("sleeper", "pass1234", "--read", "9", "--levels", "2", "--points", "60")
        c = Client()
        sid = sid_of(c.login(reader_login_url(), "sleeper", "pass1234"))
        account("book", "set", "--book", STACK.book, "session_timeout", "1")
        try:
            time.sleep(2.2)
            status, _, body = getdata(c, self.G9 + ".zip", sid)
            self.assertEqual((status, param(body, "getdata")), (403, b"nologin"))
            self.assertEqual(points("sleeper"), 60)
        finally:
            account("book", "set", "--book", STACK.book, "session_timeout", "7200")
        sid = sid_of(c.login(reader_login_url(), "sleeper", "pass1234"))
        status, h, body = getdata(c, self.G9 + ".zip", sid)
        self.assertEqual((status, h["X-Qk-Charged"]), (200, "50"))
        self.assertEqual(points("sleeper"), 10)
        c.login(reader_login_url(), "sleeper", "pass1234", softexit="1")

    def test_password_guessing_is_slowed(self):
        add_reader("guessed", "pass1234")
        for i in range(5):
            assert_refused_login(self, Client().login(reader_login_url(), "guessed", "wrong%03d" % i))
        # Now even the right password waits: guesses are not even checked.
        assert_refused_login(self, Client().login(reader_login_url(), "guessed", "pass1234"))
        time.sleep(2.5)
        c = Client()
        self.assertIsNotNone(sid_of(c.login(reader_login_url(), "guessed", "pass1234")))
        c.login(reader_login_url(), "guessed", "pass1234", softexit="1")
        # Per address: many names guessed from one address.
        add_reader("bystander", "pass1234")
        account("book", "set", "--book", STACK.book, "login_fails_address", "3")
        try:
            for i in range(3):
                assert_refused_login(self, Client().login(reader_login_url(), "nobody%d" % i, "wrong123"))
            assert_refused_login(self, Client().login(reader_login_url(), "bystander", "pass1234"))
        finally:
            account("book", "set", "--book", STACK.book, "login_fails_address", "")
        c = Client()
        self.assertIsNotNone(sid_of(c.login(reader_login_url(), "bystander", "pass1234")))
        c.login(reader_login_url(), "bystander", "pass1234", softexit="1")


class AccountRulesTest(unittest.TestCase):
    """Sessions and accounts: the rules that the attack showed missing."""

    def test_guest_account_shared_and_restart_replaces_own_session(self):
        add_reader("guest", "guest123")
        add_reader("single", "pass1234")
        account("book", "set", "--book", STACK.book, "shared_users", "guest")
        a, b = Client(), Client()
        self.assertIsNotNone(sid_of(a.login(reader_login_url(), "guest", "guest123")))
        self.assertIsNotNone(sid_of(b.login(reader_login_url(), "guest", "guest123")))
        # A restarted program has no cookie, only the replace token of its last login reply.
        first = Client().login(reader_login_url(), "single", "pass1234")
        self.assertEqual(Client().login(reader_login_url(), "single", "pass1234"), b"alread login")
        again = Client()
        reply = again.get(reader_login_url(), [("usrname", "single"), ("psdw", "pass1234"), ("softver", "2.4.3"),
                                               ("isuser", "1"), ("softexit", "0"),
                                               ("rid", param(first, "qkrid").decode())])
        self.assertIsNotNone(sid_of(reply))
        old = Client().get(STACK.book_url + "userlogin/jfdel.asp", [("userbh", "single"), ("jf", "1"),
                                                                     ("sid", sid_of(first))])
        self.assertEqual(param(old, "jfdel"), b"nologin")
        again.login(reader_login_url(), "single", "pass1234", softexit="1")

    def test_expired_account_has_no_browser_access_either(self):
        add_reader("lapsed", "pass1234", "--expires", "2001-01-01", "--points", "77")
        _, body = Client().page(STACK.book_url + "userlogin/useinfo.asp",
                                data={"usrname": "lapsed", "psdw": "pass1234", "login": "1"})
        self.assertNotIn("<td>77</td>", body)
        self.assertIn("过期", body)

    def test_new_passwords_and_reply_values(self):
        url = STACK.book_url + "userlogin/useregsh.asp"
        cases = [{"usrname": "shorty", "psdw": "short12", "psdw2": "short12"},
                 {"usrname": "marker1", "psdw": "longer123", "psdw2": "longer123", "display": "名!="},
                 {"usrname": "marker2", "psdw": "longer123", "psdw2": "longer123", "display": "=!isout!=!yes"}]
        for data in cases:
            with self.subTest(data=data):
                _, body = Client().page(url, data=data)
                self.assertNotIn("用户名：(", body)
                self.assertIsNone(reader_row(data["usrname"]))
        r = account("reader", "add", "--book", STACK.book, "--user", "marker3", "--display", "x!=", check=False)
        self.assertEqual(r.returncode, 2)
        r = account("reader", "add", "--book", STACK.book, "--user", "shorty", "--password-stdin", password="1234567",
                    check=False)
        self.assertEqual(r.returncode, 2)

    def test_pages_cannot_be_framed_and_search_shows_only_readable_entries(self):
        status, h, _ = Client().request(STACK.book_url + "userlogin/usereg.asp")
        self.assertIn("frame-ancestors 'none'", h["Content-Security-Policy"])
        add_rights({"{5EC2E7-0000-0000-0000-000000000001}": (7, 0, 0),
                    "{5EC2E7-0000-0000-0000-000000000002}": (0, 0, 5),
                    "{5EC2E7-0000-0000-0000-000000000003}": (0, 0, 0)})
        for i, text in ((1, "秘密正文"), (2, "付费正文"), (3, "公开正文")):
            account("index", "add", "--book", STACK.book, "--entry", "{5EC2E7-0000-0000-0000-00000000000%d}" % i,
                    "--name", "查找%d" % i, "--text", text)
        account("index", "add", "--book", STACK.book, "--entry", "{5EC2E7-0000-0000-0000-000000000004}",
                "--name", "查找4", "--text", "不在权限表")
        for base in (STACK.book_url, STACK.base):
            with self.subTest(base=base):
                _, body = Client().page(base + "search/indexsearch.asp", [("linkcs", "查找".encode())])
                self.assertIn("公开正文", body)
                self.assertIn("查找2", body)
                self.assertNotIn("付费正文", body)
                for hidden in ("查找1", "秘密正文", "查找4"):
                    self.assertNotIn(hidden, body)
        add_reader("seer", "pass1234", "--read", "7")
        c = Client()
        c.page(STACK.book_url + "userlogin/useinfo.asp", data={"usrname": "seer", "psdw": "pass1234", "login": "1"})
        _, body = c.page(STACK.book_url + "search/indexsearch.asp", [("linkcs", "查找".encode())])
        self.assertIn("秘密正文", body)

    def test_databases_and_error_log_are_private(self):
        self.assertFalse(os.path.exists(os.path.join(STACK.book, "#db")))
        self.assertTrue(os.path.isfile(os.path.join(STACK.site, "#db", "books", "author", "book.sqlite")))
        self.assertTrue(os.path.isfile(os.path.join(STACK.site, "#db", "php-error.log")))


class RouterTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.blob = bytes(range(100))
        for folder in ("data", "mldata", "iniset"):
            with open(os.path.join(STACK.book, folder, "blob.zip"), "wb") as f:
                f.write(cls.blob)
        with open(os.path.join(STACK.book, "softupdate", "#softup.asp"), "w") as f:
            f.write("<?php echo 'private';")
        with open(os.path.join(STACK.book, "mldata", "code.asp"), "w") as f:
            f.write("<?php echo 'ran'; ?>")
        with open(os.path.join(STACK.book, "data", "x.php"), "w") as f:
            f.write("<?php echo 'ran'; ?>")
        os.symlink("/etc/passwd", os.path.join(STACK.book, "data", "outside.txt"))
        os.makedirs(os.path.join(STACK.book, "data", "3"))
        with open(os.path.join(STACK.book, "data", "3", "{A1-B2}.zip"), "wb") as f:
            f.write(cls.blob)

    def raw(self, method, path, headers=None):
        c = http.client.HTTPConnection("127.0.0.1", STACK.http_port, timeout=30)
        c.request(method, path, headers=headers or {})
        r = c.getresponse()
        body = r.read()
        c.close()
        return r.status, r.headers, body

    def test_refused(self):
        refused = [
            "/books/author/%23db/book.sqlite", "/%23db/accounts.sqlite", "/%23db/author-login.txt",
            "/books/author/userlogin/useconn.inc", "/account/acconn.inc", "/books/author/softupdate/conn1.inc",
            "/books/author/softupdate/%23softup.asp", "/books/author/../../%23db/accounts.sqlite",
            "/books/author/userlogin/..%2f..%2f..%2f%23db/accounts.sqlite", "/../../../etc/passwd",
            "/books/author/data/..%2F..%2F..%2F..%2F..%2Fetc%2Fpasswd", "/books/author/data/outside.txt",
            "/books/author/data/x.php", "/books/author/%2e%2e/author/data/blob.zip",
            "/books/author/data/blob.zip%00.txt", "/books/author/#db/book.sqlite",
            "/%23db/books/author/book.sqlite", "/books/author/%23qkrights.txt",
            # Entry data only through the checking page.
            "/books/author/data/blob.zip", "/books/author/data/3/%7BA1-B2%7D.zip",
        ]
        for path in refused:
            with self.subTest(path=path):
                status, _, body = self.raw("GET", path)
                self.assertIn(status, (400, 403, 404))
                self.assertNotIn(b"SQLite format", body)
                self.assertNotIn(b"root:", body)
                self.assertNotIn(b"<?php", body)

    def test_pages_run_only_in_script_folders(self):
        status, h, body = self.raw("GET", "/books/author/mldata/code.asp")
        self.assertEqual((status, body), (200, b"<?php echo 'ran'; ?>"))
        self.assertIn("sandbox", h["Content-Security-Policy"])
        status, _, body = self.raw("GET", "/books/author/userlogin/uversion.asp")
        self.assertEqual(status, 200)
        self.assertTrue(body.startswith(b"version "))

    def test_head_and_byte_ranges(self):
        for folder in ("mldata", "iniset"):
            path = "/books/author/%s/blob.zip" % folder
            with self.subTest(folder=folder):
                status, h, body = self.raw("HEAD", path)
                self.assertEqual((status, h["Content-Length"], body), (200, "100", b""))
                self.assertEqual(h["Accept-Ranges"], "bytes")
                cases = [("bytes=0-14", 206, "bytes 0-14/100", self.blob[:15]),
                         ("bytes=90-", 206, "bytes 90-99/100", self.blob[90:]),
                         ("bytes=-9", 206, "bytes 91-99/100", self.blob[91:]),
                         ("bytes=95-200", 206, "bytes 95-99/100", self.blob[95:]),
                         ("bytes=100-200", 416, "bytes */100", b""),
                         ("bytes=5-2", 200, None, self.blob),
                         ("bytes=0-1,5-6", 200, None, self.blob)]
                for rng, code, content_range, want in cases:
                    status, h, body = self.raw("GET", path, {"Range": rng})
                    self.assertEqual((status, h["Content-Range"], body), (code, content_range, want), rng)
                status, h, body = self.raw("HEAD", path, {"Range": "bytes=0-14"})
                self.assertEqual((status, h["Content-Length"], body), (206, "15", b""))
        self.assertEqual(self.raw("POST", "/books/author/mldata/blob.zip")[0], 405)


class FtpTest(unittest.TestCase):
    def ftp(self, user=None, password=None):
        f = ftplib.FTP()
        f.connect("127.0.0.1", STACK.ftp_port, timeout=10)
        f.login(user or STACK.creds["ftpuser"], password or STACK.creds["ftppassword"])
        return f

    def test_upload_then_fetch_over_http(self):
        page = ("!=!webname!=!127.0.0.1:%d!=!datapath!=!books/author/!=!bookname!=!测试书!=!bttxt!=!测试标题!=!"
                % STACK.http_port).encode("gbk")
        f = self.ftp()
        f.cwd("books/author")
        f.storbinary("STOR data/qktest.asp", io.BytesIO(page))
        f.storbinary("STOR userlogin/qkwebpath.asp", io.BytesIO(page))
        f.storbinary("STOR softupdate/#cnnect.asp", io.BytesIO(b"x"))
        self.assertNotIn("#db", f.nlst())
        with self.assertRaises(ftplib.error_perm):
            f.cwd("#db")
        with self.assertRaises(ftplib.error_perm):
            f.retrbinary("RETR #db/book.sqlite", lambda b: None)
        with self.assertRaises(ftplib.error_perm):
            f.storbinary("STOR #db/book.sqlite", io.BytesIO(b"x"))
        with self.assertRaises(ftplib.error_perm):
            f.retrbinary("RETR /#db/accounts.sqlite", lambda b: None)
        f.quit()
        c = Client()
        body = c.get(STACK.book_url + "data/qktest.asp")
        self.assertEqual(body, page)
        self.assertGreater(len(body), 10)
        self.assertEqual(c.get(STACK.book_url + "userlogin/qkwebpath.asp"), page)
        self.assertEqual(c.request(STACK.book_url + "softupdate/%23cnnect.asp")[0], 403)
        _, body = c.page(STACK.book_url + "setini/webbt.asp")
        self.assertIn("测试标题", body)

    def test_wrong_ftp_password(self):
        with self.assertRaises(ftplib.error_perm):
            self.ftp(STACK.creds["ftpuser"], "wrong-password")
        with self.assertRaises(ftplib.error_perm):
            self.ftp("nobody", "wrong-password")


class VersionTest(unittest.TestCase):
    def test_version_lists_name_the_kit_files(self):
        for folder, page in [("userlogin", "uversion.asp"), ("softupdate", "sversion.asp"),
                             ("bookcount", "cversion.asp")]:
            with self.subTest(page=page):
                lines = Client().get(STACK.book_url + folder + "/" + page).decode("ascii").splitlines()
                self.assertIn("version", lines[0])
                self.assertGreater(len(lines), 2)
                for line in lines[1:]:
                    name = line.split(" ", 1)[0]
                    self.assertIn(" ", line)
                    self.assertTrue(os.path.isfile(os.path.join(ROOT, "server", folder, name)), name)

    def test_registration_only_by_the_author(self):
        add_reader("plain", "pass1234")
        url = STACK.book_url + "softupdate/softupdate.asp"
        new = [("softver", "2.5.0"), ("dnpath", "http://127.0.0.1/book.exe"), ("bookid", "b1")]
        r = Client()
        r.login(reader_login_url(), "plain", "pass1234")
        self.assertNotIn(b"bookok", r.get(url, new + [("userid", "plain")]))
        self.assertNotIn(b"bookok", r.get(url, new + [("userid", "author")]))
        self.assertNotIn(b"bookok", Client().get(url, new + [("userid", "author")]))
        self.assertNotIn(b"bookok", Client().get(url, new + [("userid", "author"), ("psdw", "wrong")]))
        self.assertNotIn(b"bookok", Client().get(url, new + [("userid", "plain"), ("psdw", "pass1234")]))
        o = Client()
        sid = ("sid", param(o.login(reader_login_url(), "author", STACK.creds["password"]), "qksid").decode())
        self.assertNotIn(b"bookok", o.get(url, [("softver", "2.5.0"), ("dnpath", "javascript:x"),
                                                ("bookid", "b1"), ("userid", "author"), sid]))
        check = STACK.book_url + "softupdate/softup.asp"
        self.assertEqual(param(o.get(check, [("softver", "2.4.3")]), "softpath"), b"")
        self.assertIn(b"bookok", o.get(url, new + [("userid", "author"), sid]))
        self.assertEqual(param(o.get(check, [("softver", "2.4.3")]), "softpath"), b"http://127.0.0.1/book.exe")
        self.assertEqual(param(o.get(check, [("softver", "2.5.0")]), "softpath"), b"")
        # The owner's password instead of a session.
        later = [("softver", "2.6.0"), ("dnpath", "http://127.0.0.1/book2.exe"), ("bookid", "b1")]
        self.assertIn(b"bookok", Client().get(url, later + [("userid", "author"),
                                                            ("psdw", STACK.creds["password"])]))
        self.assertEqual(param(o.get(check, [("softver", "2.5.0")]), "softpath"), b"http://127.0.0.1/book2.exe")
        r.login(reader_login_url(), "plain", "pass1234", softexit="1")
        o.login(reader_login_url(), "author", STACK.creds["password"], softexit="1")

    def test_counters(self):
        c = Client()
        first = c.get(STACK.book_url + "bookcount/count.asp")
        second = c.get(STACK.book_url + "bookcount/count.asp")
        for key in ("totalcount", "todaycount", "adaycount"):
            self.assertRegex(param(second, key).decode(), r"^\d+$")
        self.assertEqual(int(param(second, "totalcount")), int(param(first, "totalcount")) + 1)
        status, body = c.page(STACK.book_url + "bookcount/view.asp")
        self.assertEqual(status, 200)
        self.assertIn(param(second, "totalcount").decode(), body)

    def test_comments_read_by_all_written_by_readers(self):
        add_reader("critic", "pass1234")
        url = STACK.book_url + "bookcount/pl.asp"
        status, body = Client().page(url)
        self.assertEqual(status, 200)
        self.assertNotIn("<textarea", body)
        # Posting without a login gives the login form, nothing is stored.
        _, body = Client().page(url, data={"body": "anonymous words"})
        self.assertIn('type="password"', body)
        self.assertNotIn("anonymous words", Client().page(url)[1])
        c = Client()
        _, body = c.page(url, data={"usrname": "critic", "psdw": "pass1234", "login": "1"})
        csrf = re.search(r'name="csrf" value="([^"]+)"', body).group(1)
        _, body = c.page(url, data={"body": "forged", "csrf": "0" * 64})
        self.assertNotIn("forged</p>", body)
        _, body = c.page(url, data={"body": "<b>fine</b> book", "csrf": csrf})
        self.assertIn("评论已发表", body)
        _, body = Client().page(url)
        self.assertIn("&lt;b&gt;fine&lt;/b&gt; book", body)
        self.assertIn("<b>critic</b>", body)
        _, body = c.page(url, data={"body": "x" * 501, "csrf": csrf})
        self.assertNotIn("评论已发表", body)


class BrowserPagesTest(unittest.TestCase):
    def test_register_approve_login(self):
        _, form = Client().page(STACK.book_url + "userlogin/usereg.asp", [("softver", "2.4.3"), ("oem", "0")])
        self.assertIn('action="useregsh.asp"', form)
        _, body = Client().page(STACK.book_url + "userlogin/useregsh.asp",
                                data={"usrname": "newbie", "psdw": "nb<&>pw", "psdw2": "nb<&>pw",
                                      "display": "<script>alert(1)</script>"})
        self.assertIn("请重新输入", body)  # "&" is refused in passwords
        _, body = Client().page(STACK.book_url + "userlogin/useregsh.asp",
                                data={"usrname": "newbie", "psdw": "nb<pw>xyz", "psdw2": "nb<pw>xyz",
                                      "display": "<script>alert(1)</script>"})
        self.assertIn("用户名：(newbie)密码：(nb&lt;pw&gt;xyz)", body)
        assert_refused_login(self, Client().login(reader_login_url(), "newbie", "nb<pw>xyz"))
        _, body = Client().page(STACK.book_url + "userlogin/useregsh.asp",
                                data={"usrname": "newbie", "psdw": "other123", "psdw2": "other123"})
        self.assertNotIn("用户名：(", body)

        # Approval needs the owner's login.
        _, body = Client().page(STACK.book_url + "userlogin/newusersh.asp", [("oem", "0")])
        self.assertNotIn("newbie", body)
        self.assertIn('type="password"', body)
        add_reader("peeker", "pass1234")
        _, body = Client().page(STACK.book_url + "userlogin/newusersh.asp",
                                data={"usrname": "peeker", "psdw": "pass1234", "login": "1"})
        self.assertNotIn("newbie", body)
        o = Client()
        _, body = o.page(STACK.book_url + "userlogin/newusersh.asp",
                         data={"usrname": "author", "psdw": STACK.creds["password"], "login": "1"})
        self.assertIn("newbie", body)
        self.assertIn("&lt;script&gt;", body)
        self.assertNotIn("<script>alert", body)
        token = re.search(r'name="csrf" value="([0-9a-f]+)"', body).group(1)
        ident = re.search(r'name="id" value="(\d+)"', body).group(1)
        grant = {"id": ident, "act": "approve", "isread": "6", "isedit": "0", "copyjb": "1", "printjb": "2",
                 "mljbs": "1-3", "totaljf": "12", "usedtime": "2099-01-01"}
        _, body = Client().page(STACK.book_url + "userlogin/newusersh1.asp", data=dict(grant, csrf=token))
        self.assertIn("只有本书的作者", body)
        _, body = o.page(STACK.book_url + "userlogin/newusersh1.asp", data=dict(grant, csrf="0" * 64))
        self.assertIn("请从审核页面提交", body)
        _, body = o.page(STACK.book_url + "userlogin/newusersh1.asp", data=dict(grant, isread="256", csrf=token))
        self.assertIn("不对", body)
        _, body = o.page(STACK.book_url + "userlogin/newusersh1.asp", data=dict(grant, csrf=token))
        self.assertIn("审核通过", body)
        c = Client()
        a = c.login(reader_login_url(), "newbie", "nb<pw>xyz")
        self.assertEqual((param(a, "isread"), param(a, "mljbs"), param(a, "totaljf")), (b"6", b"1-3", b"12"))
        c.login(reader_login_url(), "newbie", "nb<pw>xyz", softexit="1")

    def test_user_information_needs_a_login(self):
        add_reader("info1", "pass1234", "--points", "33")
        add_reader("info2", "pass1234", "--points", "44")
        url = STACK.book_url + "userlogin/useinfo.asp"
        _, body = Client().page(url, [("userbh", "info1"), ("oem", "0")])
        self.assertNotIn("<td>33</td>", body)
        self.assertIn('type="password"', body)
        c = Client()
        _, body = c.page(url, [("userbh", "info1")], data={"usrname": "info1", "psdw": "pass1234", "login": "1"})
        self.assertIn("<td>33</td>", body)
        # A page login is not a program login: the program may still log in.
        self.assertIsNotNone(param(Client().login(reader_login_url(), "info1", "pass1234"), "qksid"))
        _, body = c.page(url, [("userbh", "info2")])
        self.assertIn("<td>33</td>", body)
        self.assertNotIn("<td>44</td>", body)
        _, body = c.page(STACK.base + "account/useinfo.asp")
        self.assertIn('type="password"', body)


class ScriptTest(unittest.TestCase):
    def test_bad_options_are_refused(self):
        for args in (["--http", "abc"], ["--ftp", "70000"], ["--site"], ["--bogus"]):
            with self.subTest(args=args):
                r = subprocess.run([os.path.join(ROOT, "scripts", "server"), *args], capture_output=True,
                                   text=True, timeout=60, stdin=subprocess.DEVNULL,
                                   env=dict(os.environ, QKBOOK_HOME=os.path.join(STACK.tmp, "unused")))
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn("scripts/server", r.stderr)
        self.assertFalse(os.path.exists(os.path.join(STACK.tmp, "unused")))

    def test_account_tool_refusals(self):
        cases = [["reader", "add", "--book", STACK.book, "--user", "bad name"],
                 ["reader", "add", "--book", STACK.book, "--user", "lvl", "--read", "256"],
                 ["reader", "add", "--book", STACK.book, "--user", "lvl", "--levels", "1;2"],
                 ["reader", "add", "--book", STACK.book, "--user", "lvl", "--expires", "2020-02-30"],
                 ["reader", "add", "--book", STACK.book, "--user", "lvl", "--points", "-5"],
                 ["reader", "add", "--book", os.path.join(STACK.tmp, "nowhere"), "--user", "lvl"],
                 ["author", "add", "--site", STACK.site, "--user", "a9", "--datapath", "../x"],
                 ["book", "set", "--book", STACK.book, "bogus", "1"]]
        for args in cases:
            with self.subTest(args=args):
                self.assertNotEqual(account(*args, check=False).returncode, 0)
        self.assertIsNone(reader_row("lvl"))
        r = account("reader", "add", "--book", STACK.book, "--user", "gen1")
        generated = re.search(r"^password=(\S+)$", r.stdout, re.M).group(1)
        self.assertEqual(len(generated), 16)
        self.assertIsNotNone(param(Client().login(reader_login_url(), "gen1", generated), "qksid"))
        self.assertEqual(account("reader", "add", "--book", STACK.book, "--user", "gen1", check=False).returncode, 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
