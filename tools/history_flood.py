#!/usr/bin/env python3
"""Runs the console against the test exchange on loopback and puts its call history under load,
as an operator's day can: bursts of call records, a disk that fills during calls, a profile that
cannot be written. Says what the history file holds before and after, what the console logged
about its history and how it ended.

  tools/history_flood.py burst [--records N ...]   bursts of call records (20000, then 100000)
  tools/history_flood.py full-disk                 the disk fills during calls, then the exit
  tools/history_flood.py read-only                 the profile cannot be written from the start

The console runs on $DISPLAY, else offscreen. It is ended by SIGTERM, as at a logout: it asks
nothing then, and says on standard error what its exit drops. The disk scenarios need root: the
profile lives on a small tmpfs mounted in a mount namespace of the script's own, so nothing
outside sees it. The script judges on what the console did (rows in history.db, lines in its log,
its answers to the exchange), each waited for with a bound that only a hang reaches. Screenshots
go to --shots (with ImageMagick's import). Expects a build in build/default.
"""

import argparse
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "test_exchange"))
from client import ExchangeProcess  # noqa: E402

CALL = "Services.CallProcessingService."
OPERATOR = "200"
WATCHED = [str(n) for n in range(201, 206)]
PER_WRITE = 5000


def find_program(name):
    for folder, _, files in os.walk(os.path.join(ROOT, "build", "default")):
        if name in files and os.access(os.path.join(folder, name), os.X_OK):
            return os.path.join(folder, name)
    sys.exit("== %s is not built (cmake --build build/default --target %s)" % (name, name))


def scenario():
    extension = lambda number, name: {"Ext": number, "Display": name,  # noqa: E731
                                      "SipAddress": number + "@127.0.0.1", "Type": 1, "Line": 0}
    listing = [extension(OPERATOR, "Operator")] + [extension(n, "Ext " + n) for n in WATCHED]
    granted = {"method": "subscribe", "action": "answer", "values": [True, 0]}
    first = dict(granted, times=1, then=[{"method": CALL + "extlistarrived",
                                          "params": ["$id", listing]}])
    return {"users": {OPERATOR: "secret"}, "rules": [first, granted]}


def record(subscription, n):
    return {"method": CALL + "cdrarrived",
            "params": [subscription, 2 if n % 3 == 0 else 1,
                       {"FromType": 0, "From": '"Caller %d" %d@127.0.0.1' % (n, 300000 + n % 90000),
                        "ToType": 0, "To": '"Operator" 200', "Start Time": str(1797186400 + n),
                        "Duration": n % 300, "CallGUID": "guid-%d" % n, "Details": "",
                        "CIRCaller": False}]}


class Console:
    def __init__(self, folder, port, shots):
        self.folder = folder
        self.data = os.path.join(folder, "data", "Quorvel Technologies", "Halyx") + "/"
        self.port = port
        self.shots = shots
        self.proc = None

    def write_profile(self):
        os.makedirs(self.data, exist_ok=True)
        for sub in ("config", "run"):
            os.makedirs(os.path.join(self.folder, sub), mode=0o700, exist_ok=True)
        subprocess.run([find_program("halyx_demo_profile"), self.data, str(self.port), OPERATOR,
                        "secret", *WATCHED], check=True)

    def start(self):
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.folder, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.folder, "config"),
                   XDG_RUNTIME_DIR=os.path.join(self.folder, "run"))
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        if not env.get("DISPLAY"):
            env["QT_QPA_PLATFORM"] = "offscreen"
        self.log_out = open(os.path.join(self.folder, "halyx.out"), "wb")
        self.proc = subprocess.Popen([find_program("halyx")], env=env, stdout=self.log_out,
                                     stderr=subprocess.STDOUT)

    def history_file(self):
        return os.path.join(self.data, OPERATOR, "history.db")

    def rows(self, table):
        try:
            db = sqlite3.connect("file:%s?mode=ro" % self.history_file(), uri=True, timeout=10)
            try:
                return db.execute("SELECT COUNT(*) FROM %s" % table).fetchone()[0]
            finally:
                db.close()
        except sqlite3.Error as error:
            return "unreadable (%s)" % error

    def last_id(self):
        db = sqlite3.connect("file:%s?mode=ro" % self.history_file(), uri=True, timeout=10)
        try:
            return db.execute("SELECT MAX(id) FROM calls").fetchone()[0] or 0
        finally:
            db.close()

    def history_log(self):
        """The log's history lines; a console that cannot write its log (a read-only profile)
        writes them to standard error instead."""
        lines = []
        for path in (os.path.join(self.data, "Logs", "halyx.log"),
                     os.path.join(self.folder, "halyx.out")):
            try:
                with open(path, errors="replace") as log:
                    lines += [line.rstrip() for line in log if "[HISTORY]" in line]
            except OSError:
                pass
        return lines

    def wait_log(self, text, times=1, deadline=60):
        """Waits until the history lines of the log name text that many times."""
        until = time.time() + deadline
        while time.time() < until:
            if sum(text in line for line in self.history_log()) >= times:
                return True
            time.sleep(0.1)
        print("== the log never said %r %d times" % (text, times))
        return False

    def told_on_exit(self):
        with open(os.path.join(self.folder, "halyx.out"), errors="replace") as out:
            return [line.rstrip() for line in out if line.startswith("halyx: ")]

    def shot(self, name):
        if self.shots and os.environ.get("DISPLAY") and shutil.which("import"):
            path = os.path.join(self.shots, name + ".png")
            subprocess.run(["import", "-display", os.environ["DISPLAY"], "-window", "root", path])
            print("   screenshot: %s" % path)

    def end(self):
        """Ends the console as the desktop does at a logout (its save path runs, nobody answers
        anything); one that has not ended after a minute hangs, and is killed."""
        if self.proc is None or self.proc.poll() is not None:
            return self.proc.returncode if self.proc else None
        self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.shot("hung-exit")
            self.proc.kill()
            self.proc.wait()
            return "killed (it hung on its way out)"


def wait_subscription(exchange, kind, deadline=60):
    until = time.time() + deadline
    while time.time() < until:
        docs = exchange.command("documents", match={"method": "subscribe"})["documents"]
        for doc in reversed(docs):
            if len(doc.get("params", [])) > 1 and doc["params"][1] == kind:
                return doc
        time.sleep(0.2)
    sys.exit("== the console did not subscribe to call records")


def send_records(exchange, subscription, first, count):
    for start in range(first, first + count, PER_WRITE):
        documents = [record(subscription["id"], n)
                     for n in range(start, min(first + count, start + PER_WRITE))]
        exchange.command("send", documents=documents, link=subscription["link"])


def wait_rows(console, target, deadline):
    until = time.time() + deadline
    while time.time() < until:
        if console.last_id() >= target:
            return True
        time.sleep(0.1)
    return False


def report(console, what):
    print("== %s: history.db holds %s calls and %s messages" % (
        what, console.rows("calls"), console.rows("messages")))


def run_burst(args, folder, exchange):
    console = Console(folder, exchange.port, args.shots)
    console.write_profile()
    console.start()
    subscription = wait_subscription(exchange, 2)
    first = 1
    for count in args.records or [20000, 100000]:
        report(console, "before %d records" % count)
        target = console.last_id() + count
        started = time.time()
        send_records(exchange, subscription, first, count)
        stored = wait_rows(console, target, 600)
        status = exchange.command("status")["links"]
        print("== %d records %s in %.1f s; links: %s" % (
            count, "stored" if stored else "NOT all stored", time.time() - started,
            ", ".join("%s %s" % (link["link"], link["state"]) for link in status)))
        report(console, "after %d records" % count)
        console.shot("burst-%d" % count)
        first += count
    print("== the console ended with %s" % console.end())
    print("\n".join(console.history_log()))


def mount_small_disk(folder):
    data = os.path.join(folder, "data")
    os.makedirs(data, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=8m,mode=0700", "tmpfs", data], check=True)
    return data


def fill(data):
    """Writes a file until not a byte more fits."""
    fd = os.open(os.path.join(data, ".filler"), os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o600)
    try:
        for block in (b"F" * 65536, b"F"):
            try:
                while os.write(fd, block) > 0:
                    pass
            except OSError:
                pass
    finally:
        os.close(fd)


def run_full_disk(args, folder, exchange):
    data = mount_small_disk(folder)
    console = Console(folder, exchange.port, args.shots)
    console.write_profile()
    console.start()
    subscription = wait_subscription(exchange, 2)
    send_records(exchange, subscription, 1, 10)
    wait_rows(console, 10, 60)
    report(console, "10 calls, room on the disk")
    def calls_on_full_disk(first, count, what, outage):
        fill(data)
        print("== the disk is full%s" % what)
        send_records(exchange, subscription, first, count)
        console.wait_log("could not be saved", times=outage)
        report(console, "%d calls more on the full disk" % count)

    calls_on_full_disk(11, 9, "", 1)
    console.shot("full-disk-notice")
    os.remove(os.path.join(data, ".filler"))
    print("== room again")
    send_records(exchange, subscription, 20, 1)
    wait_rows(console, 20, 60)
    report(console, "1 call more with room again")
    calls_on_full_disk(21, 5, " again", 2)
    code = console.end()
    print("== the console ended with %s" % code)
    print("\n".join(console.told_on_exit()))
    os.remove(os.path.join(data, ".filler"))
    report(console, "after the exit")
    print("\n".join(console.history_log()))


def run_read_only(args, folder, exchange):
    data = mount_small_disk(folder)
    console = Console(folder, exchange.port, args.shots)
    console.write_profile()
    subprocess.run(["mount", "-o", "remount,ro", data], check=True)
    print("== the profile cannot be written")
    console.start()
    subscription = wait_subscription(exchange, 2)
    report(console, "at start")
    since = exchange.command("documents", match={"method": "responseim"})["count"]
    # The calls go first: the answer to the message, which comes after, says they were handled.
    send_records(exchange, subscription, 1, 3)
    exchange.command("send", link=subscription["link"], documents=[
        {"method": CALL + "imarrived",
         "params": [{"From": "201", "Contact": '"Ext 201"<pbx:201>', "To": "tel:200",
                     "MsgType": "text", "MsgSubType": "plain", "MsgBody": "Are you there?"},
                    "7001"]}])
    answer = exchange.wait_document(timeout_ms=20000, since=since, method="responseim")
    print("== the console answered the message: %s" % json.dumps(answer.get("params")))
    console.wait_log("could not be saved")
    report(console, "a message and 3 calls later")
    console.shot("read-only-notice")
    print("== the console ended with %s" % console.end())
    print("\n".join(console.told_on_exit()))
    print("\n".join(console.history_log()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("scenario", choices=["burst", "full-disk", "read-only"])
    parser.add_argument("--records", type=int, action="append")
    parser.add_argument("--shots", default=None, help="folder for screenshots")
    args = parser.parse_args()
    if args.scenario != "burst":
        if os.geteuid() != 0:
            sys.exit("== the disk scenarios mount a tmpfs: run them as root")
        if os.environ.get("HALYX_FLOOD_NAMESPACE") != "1":
            # A mount namespace of our own: the tmpfs is seen by this script and its console only.
            os.execvpe("unshare", ["unshare", "--mount", "--propagation", "private",
                                   sys.executable, *sys.argv],
                       dict(os.environ, HALYX_FLOOD_NAMESPACE="1"))
    folder = tempfile.mkdtemp(prefix="halyx-flood-")
    exchange = ExchangeProcess(scenario=scenario())
    try:
        {"burst": run_burst, "full-disk": run_full_disk, "read-only": run_read_only}[
            args.scenario](args, folder, exchange)
    finally:
        exchange.stop()
        if args.scenario != "burst":
            subprocess.run(["umount", "-l", os.path.join(folder, "data")])
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
