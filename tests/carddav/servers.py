"""Address-book servers for the sync tests, each on 127.0.0.1 in a temporary
folder: Radicale (htpasswd users, a short sync-token age) and Xandikos (no
authentication). A Phone talks to them as another device would; a Proxy
stands between the program and the server to count requests or step in."""

import base64
import html
import http.client
import http.server
import os
import re
import shutil
import socket
import subprocess
import tempfile
import threading
import time
import urllib.parse
import uuid

USERS = {"alice": "秘密-alice", "bob": "bob-pw"}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(port, proc, folder, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if proc.poll() is not None:
            with open(os.path.join(folder, "server.log"), encoding="utf-8", errors="replace") as f:
                raise RuntimeError("server ended at start: %s" % f.read())
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    raise TimeoutError("server did not listen on %d" % port)


class Server:
    """A started server; `stop()` ends it and removes its folder."""

    name = ""
    user = None
    password = None

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="kinloom-%s-" % self.name)
        self.port = free_port()
        self.url = "http://127.0.0.1:%d/" % self.port
        # A file, not a pipe: a server that logs every request would fill a
        # pipe nobody reads and stop.
        self.log = open(os.path.join(self.dir, "server.log"), "wb")
        self.proc = subprocess.Popen(self.command(), stdout=self.log, stderr=self.log)
        wait_for(self.port, self.proc, self.dir)
        self._books = 0

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def phone(self, user=None, password=None):
        return Phone(self.url, user or self.user, password or self.password)

    def new_book(self, name="联系人"):
        """A fresh address book for one test; its href."""
        self._books += 1
        href = "%sbook-%d/" % (self.home, self._books)
        self.phone().mkcol(href, name)
        return href


class Radicale(Server):
    name = "radicale"
    user = "alice"
    password = USERS["alice"]
    home = "/alice/"

    def __init__(self, token_age=2):
        # Short by default, so a test can see a token expire.
        self.token_age = token_age
        super().__init__()

    def command(self):
        with open(os.path.join(self.dir, "users"), "w", encoding="utf-8") as f:
            for user, password in USERS.items():
                f.write("%s:%s\n" % (user, password))
        config = os.path.join(self.dir, "config")
        with open(config, "w", encoding="utf-8") as f:
            f.write(
                "[server]\nhosts = 127.0.0.1:%d\n"
                "[auth]\ntype = htpasswd\nhtpasswd_filename = %s\nhtpasswd_encryption = plain\n"
                "[storage]\nfilesystem_folder = %s\nmax_sync_token_age = %d\n"
                "[rights]\ntype = owner_only\n[web]\ntype = none\n[logging]\nlevel = warning\n"
                % (self.port, os.path.join(self.dir, "users"), os.path.join(self.dir, "collections"), self.token_age)
            )
        return ["radicale", "--config", config]


class Xandikos(Server):
    name = "xandikos"
    home = "/user/contacts/"

    def command(self):
        return ["xandikos", "-d", os.path.join(self.dir, "data"), "--defaults", "-l", "127.0.0.1", "-p",
                str(self.port)]


class Phone:
    """Another device on the same address book, speaking plain HTTP."""

    def __init__(self, url, user, password):
        parsed = urllib.parse.urlparse(url)
        self.host, self.port = parsed.hostname, parsed.port
        self.auth = None
        if user:
            token = base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
            self.auth = "Basic " + token

    def request(self, method, path, body=None, headers=None):
        conn = http.client.HTTPConnection(self.host, self.port, timeout=30)
        try:
            h = dict(headers or {})
            if self.auth:
                h["Authorization"] = self.auth
            data = body.encode() if isinstance(body, str) else body
            conn.request(method, urllib.parse.quote(path, safe="/%:@"), body=data, headers=h)
            r = conn.getresponse()
            return r.status, dict((k.lower(), v) for k, v in r.getheaders()), r.read().decode(errors="replace")
        finally:
            conn.close()

    def mkcol(self, href, name):
        body = (
            '<?xml version="1.0" encoding="utf-8"?><D:mkcol xmlns:D="DAV:" '
            'xmlns:C="urn:ietf:params:xml:ns:carddav"><D:set><D:prop><D:resourcetype><D:collection/>'
            "<C:addressbook/></D:resourcetype><D:displayname>%s</D:displayname></D:prop></D:set></D:mkcol>" % name
        )
        status, _, text = self.request("MKCOL", href, body, {"Content-Type": "application/xml; charset=utf-8"})
        assert status in (200, 201), "MKCOL %s: %d %s" % (href, status, text)

    def put(self, href, card, etag=None):
        headers = {"Content-Type": "text/vcard; charset=utf-8"}
        if etag:
            headers["If-Match"] = etag
        status, h, text = self.request("PUT", href, card.replace("\n", "\r\n"), headers)
        assert status in (200, 201, 204), "PUT %s: %d %s" % (href, status, text)
        return h.get("etag")

    def get(self, href):
        status, h, text = self.request("GET", href)
        return (text, h.get("etag")) if status == 200 else (None, None)

    def delete(self, href):
        status, _, _ = self.request("DELETE", href)
        assert status in (200, 204), "DELETE %s: %d" % (href, status)

    def hrefs(self, book):
        body = '<?xml version="1.0"?><D:propfind xmlns:D="DAV:"><D:prop><D:getetag/></D:prop></D:propfind>'
        status, _, text = self.request("PROPFIND", book, body, {"Depth": "1", "Content-Type": "application/xml"})
        assert status == 207, status
        found = [urllib.parse.unquote(h) for h in re.findall(r"<(?:\w+:)?href>([^<]*)</(?:\w+:)?href>", text)]
        return sorted(h for h in found if h.rstrip("/") != book.rstrip("/"))

    def cards(self, book):
        """Every card's text in the book, by one addressbook-multiget."""
        hrefs = self.hrefs(book)
        if not hrefs:
            return []
        body = (
            '<?xml version="1.0" encoding="utf-8"?><C:addressbook-multiget xmlns:D="DAV:" '
            'xmlns:C="urn:ietf:params:xml:ns:carddav"><D:prop><C:address-data/></D:prop>'
            + "".join("<D:href>%s</D:href>" % urllib.parse.quote(h) for h in hrefs)
            + "</C:addressbook-multiget>"
        )
        status, _, text = self.request("REPORT", book, body, {"Depth": "1", "Content-Type": "application/xml"})
        assert status == 207, status
        found = re.findall(r"<(?:\w+:)?address-data[^>]*>(.*?)</(?:\w+:)?address-data>", text, re.S)
        assert len(found) == len(hrefs), (len(found), len(hrefs))
        return [html.unescape(t) for t in found]


def card(name, *lines, uid=True):
    """A vCard 3.0 text with FN and N, the given extra lines, and a UID."""
    out = ["BEGIN:VCARD", "VERSION:3.0"]
    if uid:
        out.append("UID:%s" % (uid if isinstance(uid, str) else uuid.uuid4()))
    out += ["FN:%s" % name, "N:%s;%s;;;" % (name[:1], name[1:])]
    out += list(lines)
    out.append("END:VCARD")
    return "\n".join(out) + "\n"


def unfold(text):
    return re.sub(r"\r?\n[ \t]", "", text)


class Proxy:
    """Forwards every request to `upstream` and counts them; `before(method,
    path)` may act first (change the card on the server, kill the program)."""

    def __init__(self, upstream_port):
        self.upstream = upstream_port
        self.requests = []
        self.before = None
        proxy = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def forward(self):
                length = int(self.headers.get("Content-Length") or 0)
                body = self.rfile.read(length) if length else None
                proxy.requests.append((self.command, self.path))
                if proxy.before:
                    proxy.before(self.command, self.path)
                conn = http.client.HTTPConnection("127.0.0.1", proxy.upstream, timeout=60)
                try:
                    headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
                    conn.request(self.command, self.path, body=body, headers=headers)
                    r = conn.getresponse()
                    data = r.read()
                finally:
                    conn.close()
                try:
                    self.send_response(r.status, r.reason)
                    for k, v in r.getheaders():
                        if k.lower() not in ("transfer-encoding", "connection", "content-length"):
                            self.send_header(k, v)
                    self.send_header("Content-Length", str(len(data)))
                    self.end_headers()
                    self.wfile.write(data)
                except OSError:
                    self.close_connection = True  # the program was killed mid-answer

            do_GET = do_PUT = do_DELETE = do_PROPFIND = do_REPORT = do_MKCOL = do_OPTIONS = forward

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.server.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
