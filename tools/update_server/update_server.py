#!/usr/bin/env python3
"""A loopback update server for the update client's tests (standard library only).

Starts on 127.0.0.1 with a free port, prints one JSON line {"ready": true, "port": N} and serves
until its standard input ends. The first segment of a request's path chooses the behaviour, as
comma-separated key=value pairs, so one server serves every test:

    http://127.0.0.1:N/version=2.3.40.501,updater=ok/dl/protected/Halyx_Update/<file>

Keys (defaults in brackets):
  version   the version the description names [9.9.9.9]
  conf      the description: ok, 404, nolength, stall, empty, oversized, garbage, oneline,
            emptydigest, upperdigest [ok]
  updater   the updater program: ok, 404, stall, nolength, wrongdigest [ok]
  size      the updater program's size in bytes [100000]

The description is enciphered with the key given by --key (32 hexadecimal digits). With
--tls-cert and --tls-key the server speaks https only. The updater
program's bytes depend only on the size. GET /__requests answers the requests seen so far as
JSON: method, path and headers.
"""

import argparse
import base64
import hashlib
import http.server
import json
import ssl
import sys
import threading

STOP = threading.Event()
REQUESTS = []
REQUESTS_LOCK = threading.Lock()
UPDATER_NAME = "HalyxUpdater_Pro_x64.exe"
CONF_NAME = "halyxupdate_pro_x64.conf"
STALL_LIMIT_SECONDS = 120


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray()
    i = j = 0
    for byte in data:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out.append(byte ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(out)


def updater_bytes(size):
    pattern = hashlib.sha256(b"halyx updater").digest()
    return (pattern * (size // len(pattern) + 1))[:size]


def description(key, options):
    body = updater_bytes(int(options.get("size", "100000")))
    digest = hashlib.md5(body).hexdigest()
    version = options.get("version", "9.9.9.9")
    kind = options.get("conf", "ok")
    if kind == "oneline":
        text = version + "\r\n"
    elif kind == "emptydigest":
        text = version + "\r\n\r\n"
    elif kind == "upperdigest":
        text = version + "\r\n" + digest.upper() + "\r\n"
    else:
        text = version + "\r\n" + digest + "\r\nignored third line\r\n"
    return base64.b64encode(rc4(key, text.encode())).decode()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    key = b""

    def log_message(self, fmt, *args):
        pass

    def record(self):
        with REQUESTS_LOCK:
            REQUESTS.append({"method": self.command, "path": self.path,
                             "headers": {k.lower(): v for k, v in self.headers.items()}})

    def send_body(self, body, status=200, length=True, stall_after=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if stall_after is not None:
            self.wfile.write(body[:stall_after])
            self.wfile.flush()
            STOP.wait(STALL_LIMIT_SECONDS)
            self.close_connection = True
            return
        self.wfile.write(body)

    def not_found(self):
        self.send_body(b"<html><body><h1>404 Not Found</h1></body></html>", status=404)

    def do_GET(self):
        if self.path == "/__requests":
            with REQUESTS_LOCK:
                body = json.dumps(REQUESTS).encode()
            self.send_body(body)
            return
        self.record()
        parts = self.path.split("/")
        options = {}
        if len(parts) > 1:
            for pair in parts[1].split(","):
                if "=" in pair:
                    name, value = pair.split("=", 1)
                    options[name] = value
        name = parts[-1]
        if name == CONF_NAME:
            self.serve_description(options)
        elif name == UPDATER_NAME:
            self.serve_updater(options)
        else:
            self.not_found()

    def serve_description(self, options):
        kind = options.get("conf", "ok")
        if kind == "404":
            self.not_found()
            return
        if kind == "empty":
            self.send_body(b"")
            return
        if kind == "garbage":
            self.send_body(b"!!!!")
            return
        text = description(self.key, options).encode()
        if kind == "oversized":
            text = text + b"A" * 8000
        if kind == "nolength":
            self.send_body(text, length=False)
        elif kind == "stall":
            self.send_body(text, stall_after=0)
        else:
            self.send_body(text)

    def serve_updater(self, options):
        kind = options.get("updater", "ok")
        body = updater_bytes(int(options.get("size", "100000")))
        if kind == "404":
            self.not_found()
        elif kind == "wrongdigest":
            self.send_body(body[:-1] + bytes([body[-1] ^ 0xFF]))
        elif kind == "nolength":
            self.send_body(body, length=False)
        elif kind == "stall":
            self.send_body(body, stall_after=len(body) // 3)
        else:
            self.send_body(body)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--key", required=True, help="the RC4 key, 32 hexadecimal digits")
    parser.add_argument("--tls-cert", help="serve https with this certificate (PEM)")
    parser.add_argument("--tls-key", help="the certificate's private key (PEM)")
    args = parser.parse_args()
    Handler.key = bytes.fromhex(args.key)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    print(json.dumps({"ready": True, "port": server.server_address[1]}), flush=True)
    # The test that started the server ends it by closing its standard input (or by dying).
    sys.stdin.read()
    STOP.set()
    server.shutdown()
    server.server_close()


if __name__ == "__main__":
    main()
