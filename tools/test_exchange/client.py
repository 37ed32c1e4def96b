"""Starts the test exchange as a child process and drives its control channel (Python side; the
C++ tests have the same in tests/support/TestExchange)."""

import json
import os
import socket
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


class ExchangeError(Exception):
    pass


class ExchangeProcess:
    def __init__(self, *args, scenario=None):
        argv = [sys.executable, os.path.join(HERE, "exchange.py"), *args]
        self.proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        hello = json.loads(self.proc.stdout.readline() or b"{}")
        if not hello.get("ready"):
            self.stop()
            raise ExchangeError("the exchange did not start")
        self.port = hello["port"]
        if scenario:
            self.command("configure", scenario=scenario)

    def command(self, name, **args):
        args["cmd"] = name
        self.proc.stdin.write(json.dumps(args).encode("utf-8") + b"\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        if not line:
            raise ExchangeError("the exchange ended")
        reply = json.loads(line)
        if not reply.get("ok"):
            raise ExchangeError(reply.get("error"))
        return reply

    def wait_document(self, timeout_ms=5000, since=0, **match):
        return self.command("wait_document", match=match, since=since, timeout_ms=timeout_ms)["document"]

    def wait_link(self, state="open", link=None, timeout_ms=5000):
        args = {"state": state, "timeout_ms": timeout_ms}
        if link is not None:
            args["link"] = link
        return self.command("wait_link", **args)["status"]

    def connect(self):
        return socket.create_connection(("127.0.0.1", self.port), timeout=5)

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
                self.proc.wait(timeout=5)
            except Exception:
                self.proc.kill()
                self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout):
            try:
                f.close()
            except Exception:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
