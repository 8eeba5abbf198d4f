#!/usr/bin/env python3
"""Network peers for the net tests and the net benchmark, on 127.0.0.1 only.

    net_servers.py start DIR   starts the servers in the background, writes DIR/<name>.port
                               for each and DIR/servers.pid, and returns once they listen
    net_servers.py stop DIR    ends the process named in DIR/servers.pid

The servers end on their own after a watchdog time, so a run that never stops them cannot
leave them behind.

The HTTP server answers from a table of scripted responses keyed by path. A request line with
an absolute URL (the proxy form) is answered the same way after the scheme and host are taken
off; /echo sends back the exact request head, so the tests see the bytes the client sent, and
/log the request lines since the last /log ("(no request)" for a connection that sent none).
Hostile answers: heads that trickle, never end, are cut off or have lines longer than a line
buffer, interim and partial answers, bodies longer than they say or encoded, chunk framing
that breaks the rules, redirects to other schemes, to long or odd targets, in loops and slow
chains.

The FTP servers: Debian's pyftpdlib serves DIR/ftproot anonymously ("ftp"); scripted servers,
each logging the commands it gets into DIR/<name>.log, play a kvt server ("kvt", which cuts
its stream on some files), a server with a multi-line greeting whose passive replies name
another address ("odd"), one that refuses the login ("deny"), one that sends its listing in two
pieces ("slow"), one whose listing names break the rules and whose files do not have their
listed or announced sizes ("names"), one whose greeting never ends ("chatty"), one that greets
one byte a second ("trickle"), one that never greets ("mute"), one whose every reply is
multi-line ("multi") and one whose greeting is a single line longer than a reply buffer
("longline").
"""
import hashlib
import io
import struct
import zipfile
import os
import signal
import socket
import socketserver
import sys
import threading
import time

WATCHDOG_SECONDS = 900
HEAD_LIMIT = 65536
TRICKLE_SECONDS = 70  # a trickling peer gives up on its own after this

_log = []
_log_lock = threading.Lock()
_bodies = {}


def response(status, headers, body=b"", content_length=True):
    lines = ["HTTP/1.1 " + status]
    if content_length:
        lines.append("Content-Length: %d" % len(body))
    lines.extend(headers)
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


def chunked(pieces, last=b"0"):
    out = b""
    for piece in pieces:
        out += b"%x\r\n" % len(piece) + piece + b"\r\n"
    if last is not None:
        out += last + b"\r\n\r\n"
    return out


def pattern(size):
    if size not in _bodies:
        line = b"".join(b"%07d abcdefghijklmnopqrstuvwxyz0123456789\n" % i for i in range(2000))
        _bodies[size] = (line * (size // len(line) + 1))[:size]
    return _bodies[size]


def zip_fixture():
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr(zipfile.ZipInfo("docs/"), "")
        archive.writestr("docs/readme.txt", "zip readme line one\nzip readme line two\n")
        archive.writestr("notes.txt", "notes inside the zip\n")
    return out.getvalue()


ZIP = zip_fixture()

# The link fixture: each line is one case of the page listing.
INDEX_PAGE = """<html><body>
<a href="a.html">a</a>
<A HREF='b.html'>b</A>
<a class=x href=c.html>c</a>
<a href="javascript:void(0)">script</a>
<a href="../up.html">up</a>
<a href="mailto:me@example.com">mail</a>
<a href="https://secure.example/x.html">tls</a>
<a href="#top">top</a>
<a href="sub/d.html#part">d</a>
<img src="pic.png"> <img src='pics/q.gif'>
<a href="http://{host}/q.html">same host</a>
<a href="http://other.example/x.html">other host</a>
<a href="/root.html">root</a>
<a href="a.html">again</a>
<a href="x/../../etc.html">climb</a>
<a href="with blank.html">blank</a>
<img src='broken.png>
<a href="late.html">after the missing quote</a>
</body></html>
"""
OTHER_PAGE = '<html><a href="a.html">a</a> <a href="e.html">e</a></html>\n'

def trickle(sock, text, then=b""):
    """Sends the text one byte a second (for at most TRICKLE_SECONDS), then the rest."""
    for byte in text[:TRICKLE_SECONDS]:
        sock.sendall(bytes([byte]))
        time.sleep(1)
    sock.sendall(then)


CHUNK_HEAD = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
CHUNK_HEAD_BYTES = CHUNK_HEAD.encode()

# Heads that break the rules: each one a case of the client's table.
HOSTILE_HEADS = {
    "/head-bytes": b"HTTP/1.1 200 OK\r\n" + b"".join(b"X-Fill-%04d: %s\r\n" % (i, b"f" * 80) for i in range(800)) +
                   b"\r\nbody\n",
    "/head-lines": b"HTTP/1.1 200 OK\r\n" + b"A: b\r\n" * 1000 + b"\r\nbody\n",
    "/status-only": b"HTTP/1.1 200 OK\r\n",
    "/header-then-close": b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n",
    "/no-blank-line": b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 0",
    "/garbage-status": b"HELLO THERE\r\nContent-Type: text/plain\r\n\r\nbody\n",
    "/no-status": b"Content-Type: text/plain\r\n\r\nbody\n",
    "/empty": b"",
    "/long-body": b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nfive\nmore\n",
}
HOSTILE_HEADS.update({
    # Interim answers before the final one; a partial body.
    "/continue-ok": b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </s.css>; rel=preload\r\n\r\n" +
                    b"HTTP/1.1 100 Continue\r\n\r\n" +
                    b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 13\r\n\r\nfinal answer\n",
    "/continue-404": b"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
    "/partial": b"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-4/100\r\nContent-Length: 5\r\n\r\npart\n",
    # A header line longer than a line buffer whose tail looks like a header of its own.
    "/long-header": b"HTTP/1.1 302 Found\r\nX-Long: " + b"a" * 4078 + b"Location: /text.txt\r\n\r\n",
    # A chunk-size line of 4 KB of zeros before the size of the rest of the body.
    "/chunk-zeros": CHUNK_HEAD_BYTES + b"c\r\nfirst fifth\n\r\n" + b"0" * 4096 + b"30\r\n" + b"r" * 47 + b"\n\r\n0\r\n\r\n",
    "/chunk-no-end": CHUNK_HEAD_BYTES + b"5\r\nhelloXX\r\n0\r\n\r\n",
    "/chunk-ext-each": CHUNK_HEAD_BYTES + b"6;a=1\r\nhello \r\n6 ; b=\"2\"\r\nworld\n\r\n0\r\n\r\n",
    "/length-blank": b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6 \t \r\n\r\nblank\n",
    "/gzip": b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\n\x1f\x8b\x08\x00",
    "/te-gzip": b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" +
                b"4\r\n\x1f\x8b\x08\x00\r\n0\r\n\r\n",
})
REDIRECTS = {
    "/to-ftp": "ftp://127.0.0.1/x.txt",
    "/to-javascript": "javascript:alert(1)",
    "/to-data": "data:text/plain,hi",
    "/to-file": "file:///etc/passwd",
    "/to-upper": "HTTP://127.0.0.1:{port}/text.txt",
    "/to-control": "/ctl\x07target.txt",
    "/to-blank": "/with blank.txt",
    "/to-long": "/long/" + "q" * 400,
    "/loc/scheme-relative": "//127.0.0.1:{port}/text.txt",
    "/loc/a/b/dots": "./../c/./d.txt#part",
}

BIG = 120000


def slow_redirect(left):
    """A redirect chain whose every head takes 2.5 s to come whole."""
    def send(sock):
        if left == 0:
            sock.sendall(response("200 OK", ["Content-Type: text/plain"], b"slow chain end\n"))
            return
        sock.sendall(b"HTTP/1.1 302 Found\r\n")
        time.sleep(2.5)
        sock.sendall(b"Location: /slow-redirect/%d\r\n\r\n" % (left - 1))
    return send


def head_then_hold(head):
    """Sends the head, then holds the connection without a byte of the body until the client
    leaves."""
    def send(sock):
        sock.sendall(head)
        sock.recv(1)
    return send


TEXTS = {
    "/ctl%07target.txt": b"control encoded\n",
    "/with%20blank.txt": b"blank encoded\n",
    "/loc/a/c/d.txt": b"dots resolved\n",
}


def route(method, path, head, host, target):
    """The bytes to send for a request (or a list of pieces, or a function that sends them on
    the socket), or None to stay silent."""
    if path in HOSTILE_HEADS:
        return HOSTILE_HEADS[path]
    if path in REDIRECTS:
        return response("302 Found", ["Location: " + REDIRECTS[path].replace("{port}", host.split(":")[-1])])
    if path in TEXTS:
        return response("200 OK", ["Content-Type: text/plain"], TEXTS[path])
    if path == "/remote.snap":
        # A snapfile whose entry names a file of the test folder, as Wine sees it.
        name = "Z:" + os.path.join(_log_dir, "remote-named.txt").replace("/", "\\")
        return response("200 OK", ["Content-Type: text/plain"],
                        (":snapfile pxk,1.0.7,lprefix=:file:\n:file:\n%s\nremote text of the entry\n\n" % name).encode())
    if path == "/loc/query":
        if target.endswith("?q=1"):
            return response("200 OK", ["Content-Type: text/plain"], b"query kept\n")
        return response("302 Found", ["Location: ?q=1"])
    if path.startswith("/long/"):
        return response("200 OK", ["Content-Type: text/plain"], b"a long path, answered\n")
    if path.startswith("/slow-redirect/"):
        return slow_redirect(int(path[len("/slow-redirect/"):]))
    if path == "/huge-length":
        return head_then_hold(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 400000000\r\n\r\n")
    if path == "/chunked-stall":
        return head_then_hold(CHUNK_HEAD_BYTES + b"5\r\nhel")
    if path == "/trickle-head":
        return lambda sock: trickle(sock, b"HTTP/1.1 200 OK\r\nX-Slow: " + b"s" * 100, b"\r\n\r\nlate\n")
    if path == "/" and host.startswith("localhost") and method == "HEAD":
        return response("200 OK", ["Content-Type: image/gif"], content_length=False)
    if path == "/":
        return response("200 OK", ["Content-Type: text/html"], b"<html>root</html>\n")
    if path == "/echo":
        return response("200 OK", ["Content-Type: text/plain"], head)
    if path == "/log":
        with _log_lock:
            body = "".join(line + "\n" for line in _log).encode()
            _log.clear()
        return response("200 OK", ["Content-Type: text/plain"], body)
    if path == "/text.txt":
        return response("200 OK", ["Content-Type: text/plain",
                                   "Last-Modified: Tue, 15 Nov 1994 08:12:31 GMT"], b"hello text\n")
    if path == "/short-date.txt":
        return response("200 OK", ["Content-Type: text/plain", "Last-Modified: Tue, 15 Nov 94"], b"x\n")
    if path == "/image.gif":
        return response("200 OK", ["Content-Type: image/gif"], b"GIF89a")
    if path == "/data.zip":
        return response("200 OK", ["Content-Type: application/zip"], b"PK\x05\x06" + b"\0" * 18)
    if path == "/page.html":
        return response("200 OK", ["Content-Type: text/html; charset=utf-8"], b"<html>page</html>\n")
    if path == "/chunked":
        return CHUNK_HEAD.encode() + chunked([b"hello"])
    if path == "/chunked-ext":
        return CHUNK_HEAD.encode() + chunked([b"hello"], b"0;name=value")
    if path == "/chunked-cut":
        return CHUNK_HEAD.encode() + chunked([b"hello"], None)
    if path == "/chunked-big":
        body = pattern(BIG)
        return CHUNK_HEAD.encode() + chunked([body[i:i + 7000] for i in range(0, BIG, 7000)])
    if path == "/nolength-big":
        return b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + pattern(BIG)
    if path == "/short":
        return b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + b"s" * 50
    if path == "/too-long.html":
        return b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2000001\r\n\r\n<html>"
    if path == "/bad-length":
        return b"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc"
    if path == "/bad-header":
        return b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nno colon here\r\n\r\nbody"
    if path == "/headless":
        return b"  <html><body>first</body>\n<p>second</p>\n"
    if path == "/404":
        return response("404 Not Found", [], b"gone")
    if path == "/304":
        return response("304 Not Modified", [])
    if path.startswith("/redirect/"):
        left = int(path[len("/redirect/"):])
        if left == 0:
            return response("200 OK", ["Content-Type: text/plain"], b"arrived\n")
        return response("302 Found", ["Location: /redirect/%d" % (left - 1)])
    if path == "/loop":
        return response("302 Found", ["Location: /loop"])
    if path == "/to-https":
        return response("301 Moved", ["Location: https://127.0.0.1/secure.txt"])
    if path == "/rel/x/y/a.html":
        return response("301 Moved", ["Location: ../b.html"])
    if path == "/rel/x/b.html":
        return response("200 OK", ["Content-Type: text/html"], b"<html>b</html>\n")
    if path == "/site/index.html":
        return response("200 OK", ["Content-Type: text/html"], INDEX_PAGE.replace("{host}", host).encode())
    if path == "/site/other.html":
        return response("200 OK", ["Content-Type: text/html"], OTHER_PAGE.encode())
    if path == "/site/pack.zip":
        return response("200 OK", ["Content-Type: application/zip"], ZIP)
    if path.startswith("/chunks/"):
        # Many one-byte chunks: the per-chunk cost of the client, made once per count.
        count = int(path[len("/chunks/"):])
        key = ("chunks", count)
        if key not in _bodies:
            body = pattern(count)
            _bodies[key] = CHUNK_HEAD.encode() + b"".join(b"1\r\n" + body[i:i + 1] + b"\r\n" for i in range(count)) + \
                b"0\r\n\r\n"
        return _bodies[key]
    if path.startswith("/bytes/"):
        # Head and body go out as two pieces, without copying a large body.
        body = pattern(int(path[7:]))
        return [response("200 OK", ["Content-Type: application/octet-stream", "Content-Length: %d" % len(body)],
                         content_length=False), body]
    if path == "/silent":
        return None
    return response("404 Not Found", [], b"no such route")


class HttpHandler(socketserver.BaseRequestHandler):
    def handle(self):
        sock = self.request
        sock.settimeout(120)
        head = b""
        try:
            while b"\r\n\r\n" not in head and len(head) < HEAD_LIMIT:
                data = sock.recv(4096)
                if not data:
                    break
                head += data
        except OSError:
            pass
        if not head:
            with _log_lock:
                _log.append("(no request)")
            return
        if b"\r\n\r\n" not in head:
            return
        head = head[:head.index(b"\r\n\r\n") + 4] if b"\r\n\r\n" in head else head
        first = head.split(b"\r\n", 1)[0].decode("latin-1")
        parts = first.split(" ")
        method, target = (parts[0], parts[1]) if len(parts) >= 2 else ("", "/")
        host = ""
        for line in head.decode("latin-1").split("\r\n")[1:]:
            if line.lower().startswith("host:"):
                host = line[5:].strip()
        if target.startswith("http://"):
            rest = target[len("http://"):]
            host = rest.split("/", 1)[0]
            target = "/" + rest.split("/", 1)[1] if "/" in rest else "/"
        path = target.split("?", 1)[0]
        if path != "/log":
            with _log_lock:
                _log.append(first)
        answer = route(method, path, head, host, target)
        try:
            if answer is None:
                # Silent: hold the connection until the client gives up.
                sock.recv(1)
                return
            if callable(answer):
                answer(sock)
                sock.shutdown(socket.SHUT_WR)
                return
            pieces = answer if isinstance(answer, list) else [answer]
            if method == "HEAD":
                pieces = [pieces[0][:pieces[0].index(b"\r\n\r\n") + 4]]
            for piece in pieces:
                sock.sendall(piece)
            sock.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def kvt_files():
    text = b"".join(b"kvt line %05d of the block download test\n" % i for i in range(3000))[:100000]
    return {"text.txt": text, "pack.zip": ZIP, "corrupt.txt": b"corrupted on the way\n",
            "meta513.bin": b"x", "huge.bin": b"x", "skip.txt": b"after a skip\n",
            "name with  blanks.txt": b"blanks in the name\n", "cut-reply.bin": b"x", "cut-skip.bin": b"x",
            "cut-data.txt": b"d" * 100}


KVT_FILES = kvt_files()
KVT_LISTING = [
    "-rw-r--r--t 1 kvt kvt 100000 20240105120000 text.txt",
    "-rw-r--r--b 1 kvt kvt %d 20240105120000 pack.zip" % len(ZIP),
    "-rw-r--r--t 1 kvt kvt 19 20240105120000 name with  blanks.txt",
    "drwxr-xr-x 1 kvt kvt 0 20240105120000 folder",
    "-rw-r--r--t 1 kvt kvt 0 20240105120000 empty.txt",
]
# A plain listing whose names break the rules (lines end in CR LF), and what RETR sends for
# the files: short.txt and long.txt do not have the size the listing gives.
NAMES_LISTING = (b"-rw-r--r-- 1 o g 10 Jan 05 12:00 good.txt\r\n"
                 b"-rw-r--r-- 1 o g 10 Jan 05 12:00 bell\x07.txt\r\n"
                 b"-rw-r--r-- 1 o g 10 Jan 05 12:00 cr\rname.txt\r\n"
                 b"-rw-r--r-- 1 o g 10 Jan 05 12:00 lf\nname.txt\r\n"
                 b"-rw-r--r-- 1 o g 10 Jan 05 12:00 nul\0name.txt\r\n"
                 b"-rw-r--r-- 1 o g 10 Jan 05 12:00 " + b"n" * 300 + b".txt\r\n"
                 b"-rw-r--r-- 1 o g 10 Jan 05 12:00 " + b"w" * 5000 + b".txt\r\n"
                 b"-rw-r--r-- 1 o g 100 Jan 05 12:00 short.txt\r\n"
                 b"-rw-r--r-- 1 o g 5 Jan 05 12:00 long.txt\r\n")
NAMES_LISTING += b"-rw-r--r-- 1 o g 12 Jan 05 12:00 " + b"m" * 200 + b".txt\r\n" + \
    b"-rw-r--r-- 1 o g 999999999999 Jan 05 12:00 big.txt\r\n"
NAMES_FILES = {"good.txt": b"good file\n", "short.txt": b"s" * 50, "long.txt": b"long\nfile\n",
               "m" * 200 + ".txt": b"a long name\n"}
# What the reply to RETR announces, where it differs from what comes.
NAMES_ANNOUNCED = {"short.txt": 100}
MULTI_FILES = {"a.txt": b"multi-line replies read whole\n"}
MULTI_LISTING = b"".join(b"-rw-r--r-- 1 o g %d Jan 05 12:00 %s\r\n" % (len(data), name.encode())
                         for name, data in MULTI_FILES.items())
SLOW_LISTING = ["-rw-r--r-- 1 owner group %d Jan 05 12:00 file%03d.txt" % (100 + i, i) for i in range(60)]
_log_dir = None


def command_log(mode, text):
    with _log_lock, open(os.path.join(_log_dir, mode + ".log"), "a") as out:
        out.write(text + "\n")


class Cut(Exception):
    """Ends a scripted session: the server closes the connection."""


class FtpScriptHandler(socketserver.StreamRequestHandler):
    """A scripted FTP server; the class attribute mode picks its part."""
    mode = "kvt"
    greetings = {
        "kvt": "220 scripted server . kvt 102 ready\r\n",
        "odd": "220-welcome to the odd server\r\n220-second line\r\n220 odd . kvt 99 here\r\n",
        "deny": "220 strict server\r\n",
        "slow": "220 slow server\r\n",
        "names": "220 server of odd names\r\n",
        "chatty": "220-chatty\r\n" * 1000 + "220 at last\r\n",
        "multi": "220 multi-line server ready\r\n",
        "longline": "220 " + "x" * 1000 + "\r\n",
    }

    def say(self, text):
        if self.mode == "multi" and isinstance(text, str):
            text = self.multi_line(text)
        self.wfile.write(text.encode() if isinstance(text, str) else text)
        self.wfile.flush()

    @staticmethod
    def multi_line(text):
        """Every reply as one of several lines: its first line, one without a code, one with
        the code and a hyphen, and the closing one."""
        out = ""
        for line in text.splitlines():
            code, rest = line[:3], line[4:]
            out += "%s-%s\r\n continued without a code\r\n%s-a coded line\r\n%s end\r\n" % (code, rest, code, code)
        return out

    def commands(self):
        """The client's command lines, without line ends and empty lines, until it goes."""
        for line in iter(self.rfile.readline, b""):
            command = line.decode("latin-1").strip()
            if command:
                command_log(self.mode, command)
                yield command

    def handle(self):
        self.connection.settimeout(60)
        self.listener = None
        try:
            if self.mode == "mute":
                # Never greets: holds the connection until the client leaves.
                self.rfile.read(1)
                return
            if self.mode == "trickle":
                trickle(self.connection, b"220 a greeting that comes one byte a second\r\n")
                self.rfile.read(1)
                return
            self.say(self.greetings[self.mode])
            for command in self.commands():
                verb, _, argument = command.partition(" ")
                verb = verb.upper()
                if verb == "USER":
                    self.say("331 send the password\r\n")
                elif verb == "PASS":
                    self.say("530 Login incorrect.\r\n" if self.mode == "deny" else "230 logged in\r\n")
                elif verb == "TYPE":
                    self.say("200 type set\r\n")
                elif verb == "PASV":
                    self.passive()
                elif verb == "LIST" and self.mode == "slow":
                    self.slow_list()
                elif verb == "LIST" and self.mode == "names":
                    self.send_data(NAMES_LISTING)
                elif verb == "RETR" and argument in NAMES_FILES and self.mode == "names":
                    self.send_data(NAMES_FILES[argument], NAMES_ANNOUNCED.get(argument))
                elif verb == "LIST" and self.mode == "multi":
                    self.send_data(MULTI_LISTING)
                elif verb == "RETR" and argument in MULTI_FILES and self.mode == "multi":
                    self.send_data(MULTI_FILES[argument], len(MULTI_FILES[argument]))
                elif verb == "RETR":
                    self.say("550 no such file here\r\n")
                elif verb == "SLST":
                    self.say("150 listing follows\r\n" + "".join(l + "\r\n" for l in KVT_LISTING) + "226 listing done\r\n")
                elif verb in ("SGET", "SOPEN"):
                    self.download(argument, verb == "SGET")
                else:
                    self.say("502 not here\r\n")
        except (OSError, Cut):
            return

    def passive(self):
        if self.mode not in ("slow", "names", "multi"):
            self.say("227 Entering Passive Mode (10,0,0,1,4,1)\r\n")
            return
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        port = self.listener.getsockname()[1]
        self.say("227 Entering Passive Mode (127,0,0,1,%d,%d)\r\n" % (port >> 8, port & 255))

    def slow_list(self):
        data, _ = self.listener.accept()
        self.say("150 here it comes\r\n")
        text = "".join(l + "\r\n" for l in SLOW_LISTING).encode()
        data.sendall(text[:len(text) // 2 + 7])
        time.sleep(1.5)
        data.sendall(text[len(text) // 2 + 7:])
        data.close()
        self.say("226 listing sent\r\n")

    def send_data(self, data, announced=None):
        connection, _ = self.listener.accept()
        self.say("150 here it comes%s\r\n" % (" (%d bytes)" % announced if announced is not None else ""))
        connection.sendall(data)
        connection.close()
        self.say("226 sent\r\n")

    def download(self, name, bulk):
        data = KVT_FILES.get(name)
        if data is None:
            self.say("550 no such file\r\n")
            return
        if name == "cut-reply.bin":
            raise Cut()
        if name == "cut-skip.bin":
            self.say(b"SKIP 5\r\n12")
            raise Cut()
        if name == "skip.txt":
            self.say(b"SKIP 5\r\n12345")
        self.say("200 ok\r\n")
        if name == "meta513.bin":
            self.say(struct.pack("<I", 513) + b"\0" * 513)
            return
        size = 500000001 if name == "huge.bin" else len(data)
        meta = struct.pack(">qqq", size, 1704456000, 0) + b"\0" * 8
        self.say(struct.pack("<I", len(meta)) + meta)
        if name == "huge.bin":
            return
        digest = hashlib.md5(b"something else" if name == "corrupt.txt" else data).digest()
        if bulk:
            self.say(data + digest + b"226 sent\r\n")
        else:
            sent = 0
            for command in self.commands():
                if command.startswith("SREAD ") and name == "cut-data.txt":
                    self.say(data[:40])
                    raise Cut()
                if command.startswith("SREAD "):
                    count = int(command[6:])
                    self.say(data[sent:sent + count])
                    sent += count
                elif command == "SSUM":
                    self.say(digest)
                elif command == "SCLOSE":
                    self.say("226 closed\r\n")
                    break
        verdict = self.rfile.read(4)
        command_log("kvt", "verdict " + verdict.decode("latin-1").strip())


def ftp_script_server(mode):
    handler = type("FtpScript_" + mode, (FtpScriptHandler,), {"mode": mode})
    return Server(("127.0.0.1", 0), handler)


def make_ftp_root(directory):
    root = os.path.join(directory, "ftproot")
    os.makedirs(os.path.join(root, "sub"), exist_ok=True)
    files = {"readme.txt": b"ftp readme line one\r\nftp readme line two\r\n",
             "two  blanks.txt": b"a name with two blanks\n", "empty.txt": b"",
             os.path.join("sub", "inner.txt"): b"inside the sub folder\n", "pack.zip": ZIP}
    for name, content in files.items():
        with open(os.path.join(root, name), "wb") as out:
            out.write(content)
    return root


def pyftpd_server(directory):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(make_ftp_root(directory))
    handler = type("AnonymousFtp", (FTPHandler,), {"authorizer": authorizer})
    return FTPServer(("127.0.0.1", 0), handler)


def serve(directory):
    global _log_dir
    _log_dir = os.path.abspath(directory)
    servers = {"http": Server(("127.0.0.1", 0), HttpHandler)}
    for mode in ("kvt", "odd", "deny", "slow", "names", "chatty", "trickle", "mute", "multi", "longline"):
        servers[mode] = ftp_script_server(mode)
    try:
        servers["ftp"] = pyftpd_server(directory)
    except ImportError as missing:
        print("no plain FTP server: %s" % missing, flush=True)
    for name, server in servers.items():
        threading.Thread(target=server.serve_forever, daemon=True).start()
        address = server.address if hasattr(server, "address") else server.server_address
        port_file = os.path.join(directory, name + ".port")
        with open(port_file + ".tmp", "w") as out:
            out.write("%d\n" % address[1])
        os.replace(port_file + ".tmp", port_file)
    open(os.path.join(directory, "ready"), "w").close()
    time.sleep(WATCHDOG_SECONDS)


def start(directory):
    os.makedirs(directory, exist_ok=True)
    for name in os.listdir(directory):
        if name.endswith(".port") or name.endswith(".log") or name in ("servers.pid", "ready"):
            os.remove(os.path.join(directory, name))
    pid = os.fork()
    if pid == 0:
        os.setsid()
        log = os.open(os.path.join(directory, "servers.log"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(log, 1)
        os.dup2(log, 2)
        try:
            serve(directory)
        finally:
            os._exit(0)
    with open(os.path.join(directory, "servers.pid"), "w") as out:
        out.write("%d\n" % pid)
    deadline = time.time() + 30
    while not os.path.exists(os.path.join(directory, "ready")):
        if time.time() > deadline:
            sys.exit("servers did not start")
        time.sleep(0.05)


def stop(directory):
    pid_file = os.path.join(directory, "servers.pid")
    if not os.path.exists(pid_file):
        return
    with open(pid_file) as source:
        pid = int(source.read())
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.remove(pid_file)


if __name__ == "__main__":
    {"start": start, "stop": stop}[sys.argv[1]](sys.argv[2])
