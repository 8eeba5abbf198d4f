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
/log the request lines since the last /log.
Hostile answers: heads that trickle, never end or are cut off, bodies longer than they say,
redirects to other schemes.

The FTP servers: Debian's pyftpdlib serves DIR/ftproot anonymously ("ftp"); scripted servers
play a kvt server ("kvt", which logs the commands it gets into DIR/kvt.log, and cuts its
stream on some files), a server with a multi-line greeting whose passive replies name another
address ("odd"), one that refuses the login ("deny"), one that sends its listing in two pieces
("slow"), one whose listing names break the rules and whose files do not have their listed
sizes ("names"), one whose greeting never ends ("chatty"), one that greets one byte a second
("trickle") and one that never greets ("mute").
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
REDIRECTS = {
    "/to-ftp": "ftp://127.0.0.1/x.txt",
    "/to-javascript": "javascript:alert(1)",
    "/to-data": "data:text/plain,hi",
    "/to-file": "file:///etc/passwd",
    "/to-upper": "HTTP://127.0.0.1:{port}/text.txt",
    "/to-control": "/ctl\x07target.txt",
}

CHUNK_HEAD = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
BIG = 120000


def route(method, path, head, host):
    """The bytes to send for a request (or a list of pieces, or a function that sends them on
    the socket), or None to stay silent."""
    if path in HOSTILE_HEADS:
        return HOSTILE_HEADS[path]
    if path in REDIRECTS:
        return response("302 Found", ["Location: " + REDIRECTS[path].replace("{port}", host.split(":")[-1])])
    if path == "/ctl_target.txt":
        return response("200 OK", ["Content-Type: text/plain"], b"control replaced\n")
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
                    return
                head += data
        except OSError:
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
        answer = route(method, path, head, host)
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
NAMES_FILES = {"good.txt": b"good file\n", "short.txt": b"s" * 50, "long.txt": b"long\nfile\n"}
SLOW_LISTING = ["-rw-r--r-- 1 owner group %d Jan 05 12:00 file%03d.txt" % (100 + i, i) for i in range(60)]
_kvt_log = None


def kvt_log(text):
    with _log_lock, open(_kvt_log, "a") as out:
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
    }

    def say(self, text):
        self.wfile.write(text.encode() if isinstance(text, str) else text)
        self.wfile.flush()

    def commands(self):
        """The client's command lines, without line ends and empty lines, until it goes."""
        for line in iter(self.rfile.readline, b""):
            command = line.decode("latin-1").strip()
            if command:
                if self.mode == "kvt":
                    kvt_log(command)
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
                    self.send_data(NAMES_FILES[argument])
                elif verb == "SLST":
                    self.say("150 listing follows\r\n" + "".join(l + "\r\n" for l in KVT_LISTING) + "226 listing done\r\n")
                elif verb in ("SGET", "SOPEN"):
                    self.download(argument, verb == "SGET")
                else:
                    self.say("502 not here\r\n")
        except (OSError, Cut):
            return

    def passive(self):
        if self.mode not in ("slow", "names"):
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

    def send_data(self, data):
        connection, _ = self.listener.accept()
        self.say("150 here it comes\r\n")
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
        kvt_log("verdict " + verdict.decode("latin-1").strip())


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
    global _kvt_log
    _kvt_log = os.path.join(directory, "kvt.log")
    servers = {"http": Server(("127.0.0.1", 0), HttpHandler)}
    for mode in ("kvt", "odd", "deny", "slow", "names", "chatty", "trickle", "mute"):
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
        if name.endswith(".port") or name in ("servers.pid", "kvt.log", "ready"):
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
