#!/usr/bin/env python3
"""A lively test exchange for trying the console by hand (tools/dev.sh run).

    demo_exchange.py [--port N] [--user 200:secret] [--seed N]

Serves the test exchange on loopback with an extension list of a few dozen extensions and keeps
it busy: extensions start ringing, answer, hang up, change presence; now and then a voice mail
arrives for the operator, an outside caller gives up before the operator answers, or an instant
message arrives. A message the operator sends is delivered and answered by its recipient. The
operator's mailbox starts with a few messages that can be played, downloaded and deleted; every
call of the operator ends in a call record; the speed-dial list holds a few extensions and outside
numbers. Prints {"ready": true, "port": N} once it listens; runs until killed or until the program
that started it ends.
"""
import argparse
import base64
import io
import json
import math
import os
import random
import struct
import sys
import threading
import time
import wave

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "test_exchange"))
import exchange as ex  # noqa: E402

NAMES = ["Ann Baker", "Bob Carter", "Cleo Diaz", "Dan Evans", "Eve Foster", "Finn Garcia",
         "Gina Hall", "Hugo Irwin", "Ida James", "Jon King", "Kim Lopez", "Leo Moore",
         "Mia Nash", "Ned Owens", "Ola Price", "Pat Quinn", "Rae Ross", "Sam Stone",
         "Tia Turner", "Uma Vance", "Vic White", "Wes Young", "Xia Zhou", "Yan Adams",
         "Zoe Brooks", "Reception", "Sales queue", "Support queue", "Park 1", "Paging"]
TYPES = {"Reception": 0, "Sales queue": 7, "Support queue": 7, "Park 1": 3, "Paging": 4}
PRESENCE = ["Online", "Online", "Online", "Away", "DND", "Offline"]
CALLERS = ["0612345678", "0201234567", "0761112233", "0301239876", "0555001122"]
HOST = "127.0.0.1"
CALL = "Services.CallProcessingService."
# The speed-dial file: code, number, name.
SPEED_DIAL = [("1", "201", "Ann Baker"), ("2", "202", "Bob Carter"), ("3", "226", "Reception"),
              ("10", "0612345678", "Taxi"), ("11", "0201234567", "Head office"),
              ("12", "0761112233", "Courier")]
VOICE_MAIL_SECONDS = 3


def voice_mail_wave():
    """Every message plays the same short, soft tone (8 kHz, 16-bit mono)."""
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(struct.pack("<h", int(3000 * math.sin(2 * math.pi * 440 * i / 8000)))
                               for i in range(8000 * VOICE_MAIL_SECONDS)))
    return out.getvalue()


VOICE_MAIL = voice_mail_wave()


def leg_state(leg, state, delay_ms=0):
    """A "then" document: the exchange reports a call leg's new state."""
    return {"method": "Services.CallProcessingService.callstatechanged",
            "params": [leg, state, 0], "delay_ms": delay_ms}


# What the exchange answers. The operator's own calls: every leg the console places rings and is
# answered, legs joined, unjoined, closed and transferred report their new states, so a call can
# be placed, held while a transfer target is asked for, transferred and ended from the console.
CALL_RULES = [
    # Every subscription is granted: until the exchange says so, the console shows a watched
    # extension's card as not yet followed and leaves its dialogs and presence undrawn.
    {"method": "subscribe", "action": "answer", "values": [True, 0]},
    {"method": "createcall", "action": "answer",
     "then": [leg_state("$id", 0, 200), leg_state("$id", 1, 300), leg_state("$id", 2, 900)]},
    {"method": "joincalls", "action": "answer",
     "then": [leg_state("$id", 4, 50), leg_state("$p2", 4)]},
    {"method": "unjoincalls", "action": "answer",
     "then": [leg_state("$p2", 5, 50), leg_state("$id", 5)]},
    {"method": "closecall", "action": "answer", "then": [leg_state("$id", 3, 50)]},
    {"method": "transfercall", "action": "answer", "then": [leg_state("$id", 0, 200)]},
    # Every message the operator sends is delivered at once; its recipient answers it (Demo).
    {"method": "sendim", "action": "answer",
     "then": [{"method": "Services.CallProcessingService.responseim", "params": ["$id", True],
               "delay_ms": 300}]},
]


class Demo:
    def __init__(self, exchange, operator, rng):
        self.exchange = exchange
        self.operator = operator
        self.rng = rng
        self.extensions = ["%d" % (201 + i) for i in range(len(NAMES))]
        self.reset()

    def reset(self):
        self.seen = 0
        self.seen_messages = 0
        self.link = None
        self.dialogs = {}    # extension -> subscription id
        self.presence = {}   # extension -> subscription id
        self.mwi = None
        self.calls = {}      # extension -> (call id, state)
        self.next_call = 1000
        self.cdr = None      # the call-record subscription
        self.mailbox = []    # the operator's voice-mail messages, oldest first
        self.next_message = 1
        self.legs = {}       # the operator's remote legs: call id -> (target, start time)

    def notify(self, method, params):
        try:
            ex.handle_command(self.exchange, {"cmd": "notify", "method": method, "params": params,
                                              "link": self.link})
        except Exception as error:  # the link went away: wait for the next sign-in
            ex.log("demo: %s", error)
            self.reset()

    def name_of(self, number):
        for ext, name in zip(self.extensions, NAMES):
            if ext == number:
                return name
        return ""

    def party(self, number):
        """A party as the exchange's records write it; the operator by its own text."""
        if number == self.operator:
            return '"Operator" %s' % number
        name = self.name_of(number)
        return ('"%s" %s@%s' % (name, number, HOST)) if name else "%s@%s" % (number, HOST)

    def send_mailbox(self):
        """The mailbox's messages and the waiting counts (voice messages are type 0)."""
        if self.mwi is None:
            return
        self.notify(CALL + "vmlistarrived", [self.mwi, [dict(m) for m in self.mailbox]])
        new = sum(1 for m in self.mailbox if m["State"] == 0)
        self.notify(CALL + "mwilistarrived",
                    [self.mwi, [{"Type": 0, "NewMsg": new, "OldMsg": len(self.mailbox) - new,
                                 "NewUrgentMsg": 0, "OldUrgentMsg": 0}]])

    def leave_message(self, caller, when, state=0):
        self.mailbox.append({"MsgID": self.next_message, "Type": 1, "State": state,
                             "StartTime": int(when), "Duration": VOICE_MAIL_SECONDS,
                             "Size": len(VOICE_MAIL), "Owner": self.party(caller)})
        self.next_message += 1

    def call_record(self, caller, callee, number, start, duration, details=""):
        """A call detail record; number 1 answered, 2 missed, other values not answered."""
        if self.cdr is None:
            return
        self.next_call += 1
        self.notify(CALL + "cdrarrived",
                    [self.cdr, number,
                     {"FromType": 0, "From": self.party(caller), "ToType": 0, "To": self.party(callee),
                      "Start Time": str(int(start)), "Duration": int(duration),
                      "CallGUID": "demo-%d" % self.next_call, "Details": details,
                      "CIRCaller": False}])

    def ext_list(self):
        entries = [{"Ext": self.operator, "Display": "Operator", "Type": 1, "Line": 0,
                    "SipAddress": self.operator + "@127.0.0.1"}]
        for ext, name in zip(self.extensions, NAMES):
            entries.append({"Ext": ext, "Display": name, "Type": TYPES.get(name, 1), "Line": 0,
                            "SipAddress": ext + "@127.0.0.1"})
        return entries

    def take_documents(self):
        docs, count = self.exchange.recorder.select({"kind": "call"}, self.seen)
        self.seen = count
        for doc in docs:
            verb = (doc.get("method") or "").rsplit(".", 1)[-1]
            params = doc.get("params") or []
            if verb == "subscribe":
                self.subscribed(doc, params)
            elif verb == "createcall" and len(params) > 2 and str(params[2]).startswith("tel:"):
                self.legs[doc["id"]] = (str(params[2])[4:], time.time())
            elif verb == "closecall" and doc["id"] in self.legs:
                target, start = self.legs.pop(doc["id"])
                self.call_record(self.operator, target, 1, start, time.time() - start)
            elif verb == "deletevmlist" and len(params) > 2:
                gone = {int(i) for i in str(params[2]).split(":") if i.strip().isdigit()}
                self.mailbox = [m for m in self.mailbox if m["MsgID"] not in gone]
                self.send_mailbox()

    def subscribed(self, doc, params):
        kind = params[1] if len(params) > 1 else None
        target = params[2].get("extension", "") if len(params) > 2 and isinstance(params[2], dict) else ""
        if doc.get("link") is not None:
            self.link = doc["link"]
        if kind == 6:
            self.notify(CALL + "extlistarrived", [doc["id"], self.ext_list()])
        elif kind == 3:
            self.dialogs[target] = doc["id"]
        elif kind == 9:
            self.presence[target] = doc["id"]
        elif kind == 10:
            self.mwi = doc["id"]
            if not self.mailbox:
                # A mailbox with something in it from the start: one heard, two new.
                now = time.time()
                for caller, age, state in (("0201234567", 7200, 1), ("202", 1500, 0), ("0761112233", 300, 0)):
                    self.leave_message(caller, now - age, state)
            self.send_mailbox()
        elif kind == 2:
            self.cdr = doc["id"]

    def answer_messages(self):
        """The recipient of each message the operator sent writes back."""
        docs, count = self.exchange.recorder.select({"method": "sendim"}, self.seen_messages)
        self.seen_messages = count
        for doc in docs:
            params = doc.get("params") or []
            message = params[0] if params and isinstance(params[0], dict) else {}
            ext = str(message.get("To", "")).split(":")[-1].split("@")[0]
            if not ext:
                continue
            name = dict(zip(self.extensions, NAMES)).get(ext, ext)
            body = str(message.get("MsgBody", ""))
            self.next_call += 1
            self.notify(CALL + "imarrived",
                        [{"From": ext, "Contact": '"%s"<pbx:%s>' % (name, ext),
                          "To": "tel:" + self.operator, "MsgType": "text", "MsgSubType": "plain",
                          "MsgBody": "Got it: " + body[:200]},
                         str(self.next_call)])

    def dialog(self, ext, call_id, state, remote):
        # Calls come in to the watched extensions and count as their active calls.
        entry = {"CallID": str(call_id), "CallType": 0, "DlgState": state, "Dir": 0,
                 "CallState": 1,
                 "Remote": '"%s" <sip:%s@127.0.0.1>' % (remote, remote), "Local": "sip:%s@127.0.0.1" % ext}
        if state == 3:
            entry["Event"] = 4
        self.notify(CALL + "dlgarrived", [self.dialogs[ext], [entry]])

    def step(self):
        watched = [e for e in self.dialogs if e != self.operator]
        roll = self.rng.random()
        if watched and roll < 0.55:
            ext = self.rng.choice(watched)
            call = self.calls.get(ext)
            if call is None:
                self.next_call += 1
                self.calls[ext] = (self.next_call, 1)
                self.dialog(ext, self.next_call, 1, self.rng.choice(CALLERS))  # ringing
            elif call[1] == 1:
                self.calls[ext] = (call[0], 4)
                self.dialog(ext, call[0], 4, self.rng.choice(CALLERS))  # talking
            else:
                del self.calls[ext]
                self.dialog(ext, call[0], 3, "")  # ended
        elif self.presence and roll < 0.85:
            ext = self.rng.choice(list(self.presence))
            self.notify(CALL + "prslistarrived",
                        [{"Status": self.rng.choice(PRESENCE), "DND": 0}, self.presence[ext]])
        elif self.mwi is not None and roll < 0.89:
            # A caller the operator did not answer leaves a message.
            caller = self.rng.choice(CALLERS + watched)
            now = time.time()
            self.call_record(caller, self.operator, 1, now - 20, 20, "Started VMS")
            self.leave_message(caller, now)
            self.send_mailbox()
        elif self.cdr is not None and roll < 0.92:
            # An outside caller gives up before the operator answers.
            self.call_record(self.rng.choice(CALLERS), self.operator, 2, time.time() - 15, 0)
        elif watched:
            sender = self.rng.choice(watched)
            name = dict(zip(self.extensions, NAMES)).get(sender, sender)
            self.next_call += 1
            self.notify(CALL + "imarrived",
                        [{"From": sender, "Contact": '"%s"<pbx:%s>' % (name, sender),
                          "To": "tel:" + self.operator, "MsgType": "text", "MsgSubType": "plain",
                          "MsgBody": self.rng.choice(["Are you free?", "Call me back please",
                                                      "Lunch at one?", "Thanks!"])},
                         str(self.next_call)])

    def run(self):
        while True:
            time.sleep(0.8)
            self.take_documents()
            if self.link is not None:
                self.answer_messages()
            if self.link is not None and self.dialogs:
                # The opening burst makes the board lively at once.
                for _ in range(3 if len(self.calls) < 8 else 1):
                    self.step()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", default="200:secret")
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    operator, _, password = args.user.partition(":")
    exchange = ex.Exchange("127.0.0.1", args.port)
    exchange.scenario.update({
        "users": {operator: password}, "rules": CALL_RULES,
        "files": {"voicemail": {"$base64": base64.b64encode(VOICE_MAIL).decode("ascii")},
                  "speeddial": "".join("%s,%s,%s\r\n" % row for row in SPEED_DIAL)}})
    exchange.start()
    demo = Demo(exchange, operator, random.Random(args.seed))
    threading.Thread(target=demo.run, name="demo", daemon=True).start()
    sys.stdout.write(json.dumps({"ready": True, "port": exchange.port}) + "\n")
    sys.stdout.flush()
    # Ends with the script that started it, however that ends: an orphaned exchange would keep
    # its port and its thread running for nobody.
    parent = os.getppid()
    try:
        while os.getppid() == parent:
            time.sleep(0.5)
    except KeyboardInterrupt:
        pass
    exchange.stop()


if __name__ == "__main__":
    main()
