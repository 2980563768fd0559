#!/usr/bin/env python3
"""A small HTTP/1.0 server for the web tests (standard library only).

Start: web_test_server.py FOLDER SOURCE_DIR [--tls | --tls-1.0]. It listens on 127.0.0.1 only, on a
port the system picks, prints that port as its first line on standard output
and serves until its standard input ends (the test that started it closed the
pipe or died) or MAX_LIFETIME seconds passed, whichever comes first.

FOLDER is the server's own working folder, shared with the test:
- routes.json (written by the test, re-read for every request) maps request
  targets to answers: {"/path?query": ANSWER, "/path": ANSWER, "/prefix*": ANSWER}.
  A request is matched by its whole target, then by its path without the
  query, then by the longest "*" prefix; nothing matching gives a 404.
  Absolute-form targets ("GET http://host/path") are matched by their path.
- cert.pem and key.pem (with --tls, made by the test): the server speaks TLS
  with that certificate on every connection. With --tls-1.0 it offers no TLS
  version above 1.0, which clients refuse: every handshake fails.
- requests.jsonl (written by the server): one JSON object per request received,
  {"line": "GET / HTTP/1.0", "headers": [["Host", "127.0.0.1:4711"], ...]},
  appended before the answer is sent.

An ANSWER is an object; every field is optional:
  status        status code (200); "reason" its text ("OK" or a usual one)
  headers       [[name, value], ...] sent as they are, in order
  body          the body as text (sent as UTF-8)
  bodyBase64    the body as bytes, base64-encoded
  bodyFile      the body read from a file, relative to SOURCE_DIR/tests
  repeat        {"text": "a", "count": N}: the text N times, generated while
                it is sent (N may be far beyond memory: a huge answer)
  raw           the whole answer (status line, headers, body) read from a file
                relative to SOURCE_DIR/tests and sent byte for byte
  encoding      "gzip" or "x-gzip": the body is compressed (while it is sent)
                and a Content-Encoding header of that value added
  contentLength "auto" (default: the body's length when it is known, none for
                compressed or repeated bodies), "none", or a text sent as it is
  delay         seconds to wait before answering anything (at most 60)
  closeAfter    close the connection after this many body bytes
  stall         seconds to keep the connection open, silent, after the body
                (at most 60; with a Content-Length beyond the body, a client
                waits in the middle of the body)
  close         true: close the connection without any answer
  reset         true: reset the connection (SO_LINGER 0) without any answer
  drip          milliseconds: the body is sent one byte at a time, this long
                apart (the head at once)
  signed        {"secret": KEY}: the request must carry a signed query, whose
                last parameter is Signature, the percent-encoded base64
                HMAC-SHA256 under KEY of "GET\n" + Host header + "\n" + path +
                "\n" + the query before "&Signature="; any other request gets a
                403 with the body "bad signature"

The server never contacts any other address.
"""

import base64
import hashlib
import hmac
import json
import os
import socket
import socketserver
import struct
import sys
import threading
import time
import urllib.parse
import zlib

MAX_LIFETIME = 900
MAX_HEADER_BYTES = 65536
REASONS = {200: "OK", 301: "Moved Permanently", 302: "Found", 400: "Bad Request",
           403: "Forbidden", 404: "Not Found", 500: "Internal Server Error", 503: "Service Unavailable"}


class Handler(socketserver.StreamRequestHandler):
    def setup(self):
        context = self.server.tls_context
        if context is not None:
            self.request.settimeout(30)
            self.request = context.wrap_socket(self.request, server_side=True)
            self.request.settimeout(None)
        super().setup()

    def handle(self):
        folder = self.server.folder
        request = self.read_request()
        if request is None:
            return
        line, headers = request
        with self.server.log_lock:
            with open(os.path.join(folder, "requests.jsonl"), "a", encoding="utf-8") as log:
                log.write(json.dumps({"line": line, "headers": headers}) + "\n")
        answer = self.find_answer(line)
        if "signed" in answer and not self.signature_holds(line, headers, answer["signed"]):
            answer = {"status": 403, "body": "bad signature"}
        try:
            self.send_answer(answer)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def read_request(self):
        lines = []
        total = 0
        while True:
            raw = self.rfile.readline(MAX_HEADER_BYTES)
            if not raw:
                return None
            total += len(raw)
            if total > MAX_HEADER_BYTES:
                return None
            text = raw.decode("latin-1").rstrip("\r\n")
            if not text:
                break
            lines.append(text)
        if not lines:
            return None
        headers = []
        for text in lines[1:]:
            name, _, value = text.partition(":")
            headers.append([name, value.strip()])
        return lines[0], headers

    def find_answer(self, line):
        parts = line.split(" ")
        target = parts[1] if len(parts) > 1 else "/"
        if "://" in target:
            rest = target.split("://", 1)[1]
            target = "/" + rest.split("/", 1)[1] if "/" in rest else "/"
        try:
            with open(os.path.join(self.server.folder, "routes.json"), encoding="utf-8") as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        if target in routes:
            return routes[target]
        path = target.split("?", 1)[0]
        if path in routes:
            return routes[path]
        best = None
        for key in routes:
            if key.endswith("*") and target.startswith(key[:-1]):
                if best is None or len(key) > len(best):
                    best = key
        if best is not None:
            return routes[best]
        return {"status": 404, "body": "no route for " + target}

    @staticmethod
    def signature_holds(line, headers, signed):
        parts = line.split(" ")
        target = parts[1] if len(parts) > 1 else "/"
        path, _, query = target.partition("?")
        query, marker, signature = query.rpartition("&Signature=")
        if not marker or "&" in signature:
            return False
        host = next((value for name, value in headers if name.lower() == "host"), "")
        to_sign = "GET\n%s\n%s\n%s" % (host, path, query)
        digest = hmac.new(signed["secret"].encode("utf-8"), to_sign.encode("utf-8"), hashlib.sha256).digest()
        expected = base64.b64encode(digest).decode("ascii")
        return hmac.compare_digest(expected, urllib.parse.unquote(signature))

    def send_answer(self, answer):
        delay = min(float(answer.get("delay", 0)), 60.0)
        if delay > 0:
            time.sleep(delay)
        if answer.get("close"):
            return
        if answer.get("reset"):
            # Closed here, not by the server's usual shutdown, which would
            # send an orderly end before the reset.
            self.request.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.rfile.close()
            self.request.close()
            return
        if "raw" in answer:
            with open(self.test_file(answer["raw"]), "rb") as f:
                self.wfile.write(f.read())
            return

        status = int(answer.get("status", 200))
        reason = answer.get("reason", REASONS.get(status, "Unknown"))
        headers = [list(h) for h in answer.get("headers", [])]
        encoding = answer.get("encoding")
        chunks, known_length = self.body_chunks(answer)
        if encoding:
            chunks, known_length = self.compressed(chunks), None
            headers.append(["Content-Encoding", encoding])
        length = answer.get("contentLength", "auto")
        if length == "auto":
            if known_length is not None:
                headers.append(["Content-Length", str(known_length)])
        elif length != "none":
            headers.append(["Content-Length", str(length)])

        head = "HTTP/1.0 %d %s\r\n" % (status, reason)
        head += "".join("%s: %s\r\n" % (name, value) for name, value in headers) + "\r\n"
        self.wfile.write(head.encode("latin-1"))
        limit = answer.get("closeAfter")
        sent = 0
        drip = answer.get("drip")
        if drip:
            self.wfile.flush()
            for chunk in chunks:
                for i in range(len(chunk)):
                    time.sleep(float(drip) / 1000.0)
                    self.wfile.write(chunk[i:i + 1])
                    self.wfile.flush()
            return
        for chunk in chunks:
            if limit is not None and sent + len(chunk) >= limit:
                self.wfile.write(chunk[:limit - sent])
                self.wfile.flush()
                return
            self.wfile.write(chunk)
            sent += len(chunk)
        stall = min(float(answer.get("stall", 0)), 60.0)
        if stall > 0:
            self.wfile.flush()
            time.sleep(stall)

    def body_chunks(self, answer):
        if "bodyFile" in answer:
            with open(self.test_file(answer["bodyFile"]), "rb") as f:
                data = f.read()
            return [data], len(data)
        if "repeat" in answer:
            unit = answer["repeat"].get("text", "a").encode("utf-8")
            count = int(answer["repeat"]["count"])
            return self.repeated(unit, count), None
        if "bodyBase64" in answer:
            data = base64.b64decode(answer["bodyBase64"])
        else:
            data = answer.get("body", "").encode("utf-8")
        return [data], len(data)

    @staticmethod
    def repeated(unit, count):
        per_chunk = max(1, 65536 // len(unit))
        while count > 0:
            n = min(per_chunk, count)
            yield unit * n
            count -= n

    @staticmethod
    def compressed(chunks):
        compressor = zlib.compressobj(9, zlib.DEFLATED, 31)  # 31: gzip framing
        for chunk in chunks:
            out = compressor.compress(chunk)
            if out:
                yield out
        yield compressor.flush()

    def test_file(self, relative):
        tests = os.path.realpath(os.path.join(self.server.source_dir, "tests"))
        path = os.path.realpath(os.path.join(tests, relative))
        if not path.startswith(tests + os.sep):
            raise ValueError("answer files live under tests/")
        return path


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = False

    def handle_error(self, request, client_address):
        # A client that refused the certificate or went away: nothing to say.
        pass


def main():
    folder, source_dir = sys.argv[1], sys.argv[2]
    server = Server(("127.0.0.1", 0), Handler)
    server.folder = folder
    server.source_dir = source_dir
    server.log_lock = threading.Lock()
    server.tls_context = None
    if "--tls" in sys.argv[3:] or "--tls-1.0" in sys.argv[3:]:
        import ssl
        import warnings
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
        if "--tls-1.0" in sys.argv[3:]:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", DeprecationWarning)
                context.maximum_version = ssl.TLSVersion.TLSv1
        server.tls_context = context
    print(server.server_address[1], flush=True)

    def stop_when_parent_goes():
        sys.stdin.read()
        server.shutdown()

    threading.Thread(target=stop_when_parent_goes, daemon=True).start()
    timer = threading.Timer(MAX_LIFETIME, server.shutdown)
    timer.daemon = True
    timer.start()
    server.serve_forever(poll_interval=0.1)


if __name__ == "__main__":
    main()
