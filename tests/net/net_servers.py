#!/usr/bin/env python3
"""Network peers for the net tests and the net benchmark, on 127.0.0.1 only.

    net_servers.py start DIR   starts the servers in the background, writes DIR/<name>.port
                               for each and DIR/servers.pid, and returns once they listen
    net_servers.py stop DIR    ends the process named in DIR/servers.pid

The servers end on their own after a watchdog time, so a run that never stops them cannot
leave them behind.

The HTTP server answers from a table of scripted responses keyed by path. A request line with
an absolute URL (the proxy form) is answered the same way after the scheme and host are taken
off; /echo sends back the exact request head, so the tests see the bytes the client sent.
"""
import os
import signal
import socket
import socketserver
import sys
import threading
import time

WATCHDOG_SECONDS = 900
HEAD_LIMIT = 65536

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


CHUNK_HEAD = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
BIG = 120000


def route(method, path, head, host):
    """The bytes to send for a request (or a list of pieces), or None to stay silent."""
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


def serve(directory):
    servers = {"http": Server(("127.0.0.1", 0), HttpHandler)}
    for name, server in servers.items():
        threading.Thread(target=server.serve_forever, daemon=True).start()
        port_file = os.path.join(directory, name + ".port")
        with open(port_file + ".tmp", "w") as out:
            out.write("%d\n" % server.server_address[1])
        os.replace(port_file + ".tmp", port_file)
    time.sleep(WATCHDOG_SECONDS)


def start(directory):
    os.makedirs(directory, exist_ok=True)
    for name in os.listdir(directory):
        if name.endswith(".port") or name == "servers.pid":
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
    while not os.path.exists(os.path.join(directory, "http.port")):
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
