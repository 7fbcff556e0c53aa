#!/usr/bin/python3
"""FTP server of the local stack: pyftpdlib over the site folder.

Users are the author accounts of the account service (their FTP user and FTP password),
looked up at every login, so accounts added later work without a restart. Each author is
confined to the folder of the account's FTP path (the author's own book folder): paths keep
the form the account service hands out ("books/NAME/..."), but nothing outside that folder can
be read or written; its parent folders can only be passed through, and their listings show only
the way to it. Private folders ("#db") can be neither listed nor entered nor written.
"""

import argparse
import hmac
import os
import sqlite3
import sys
import time
import urllib.parse

from pyftpdlib.authorizers import AuthenticationFailed, DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

PERMS = "elradfmwMT"
PRIVATE = "#db"
# Site folders of the kit itself: never an author's home.
RESERVED = {"account", "search", PRIVATE}


class AccountAuthorizer(DummyAuthorizer):
    def __init__(self, site, db_path):
        super().__init__()
        self.site = os.path.realpath(site)
        self.db_path = db_path
        self.homes = {}

    def _lookup(self, username):
        if not os.path.exists(self.db_path):
            return None
        # "#" in the folder name must be quoted in a URI.
        uri = "file:%s?mode=ro" % urllib.parse.quote(os.path.abspath(self.db_path))
        try:
            con = sqlite3.connect(uri, uri=True, timeout=10)
        except sqlite3.Error:
            return None
        try:
            return con.execute(
                "SELECT ftppass, usedtime, state, ftppath FROM accounts WHERE ftpuser = ? AND useset = '0'",
                (username,)
            ).fetchone()
        except sqlite3.Error:
            return None
        finally:
            con.close()

    def validate_authentication(self, username, password, handler):
        row = self._lookup(username)
        ok = (row is not None and row[2] == "active" and row[0] != ""
              and (row[1] == "2000-01-01" or row[1] >= time.strftime("%Y-%m-%d")))
        # Compare even when unknown, so timing does not tell which names exist.
        if not hmac.compare_digest((row[0] if row else "x").encode(), password.encode()) or not ok:
            raise AuthenticationFailed("Authentication failed.")
        home = self._home(row[3])
        if home is None:
            raise AuthenticationFailed("Authentication failed.")
        if self.has_user(username):
            self.remove_user(username)
        self.add_user(username, "", self.site, perm=PERMS)
        self.homes[username] = home

    def _home(self, ftppath):
        parts = [p for p in (ftppath or "").split("/") if p]
        if not parts or parts[0] in RESERVED or any(p in (".", "..") or p.startswith("#") for p in parts):
            return None
        home = os.path.realpath(os.path.join(self.site, *parts))
        if not home.startswith(self.site + os.sep) or not os.path.isdir(home):
            return None
        return home

    def has_perm(self, username, perm, path=None):
        if path is None:
            return super().has_perm(username, perm, path)
        real = os.path.realpath(path)
        parts = os.path.relpath(real, self.site).split(os.sep)
        if parts and parts[0] == "..":
            return False
        if PRIVATE in parts:
            return False
        home = self.homes.get(username)
        if home is None:
            return False
        if real == home or real.startswith(home + os.sep):
            return super().has_perm(username, perm, path)
        # The folders on the way to the home can be entered and listed (the listing shows only
        # the next step towards the home), nothing more.
        return perm in ("e", "l") and (home + os.sep).startswith(real.rstrip(os.sep) + os.sep)


class SiteFS(AbstractedFS):
    def listdir(self, path):
        names = [n for n in super().listdir(path) if n != PRIVATE]
        home = self.cmd_channel.authorizer.homes.get(self.cmd_channel.username)
        real = os.path.realpath(path)
        if home and real != home and not real.startswith(home + os.sep):
            step = os.path.relpath(home, real).split(os.sep)[0]
            names = [n for n in names if n == step]
        return names


class Handler(FTPHandler):
    banner = "qkbook local FTP ready."
    abstracted_fs = SiteFS


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--site", required=True)
    ap.add_argument("--port", type=int, default=2121)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--accounts", help="account service database (default SITE/#db/accounts.sqlite)")
    args = ap.parse_args()
    db = args.accounts or os.path.join(args.site, PRIVATE, "accounts.sqlite")

    Handler.authorizer = AccountAuthorizer(args.site, db)
    server = FTPServer((args.host, args.port), Handler)
    server.max_cons = 64
    try:
        server.serve_forever(handle_exit=True)
    finally:
        server.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
