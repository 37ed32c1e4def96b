#!/usr/bin/env python3
"""A lively test exchange for trying the console by hand (tools/dev.sh run).

    demo_exchange.py [--port N] [--user 200:secret] [--seed N]

Serves the test exchange on loopback with an extension list of a few dozen extensions and keeps
it busy: extensions start ringing, answer, hang up, change presence; now and then a voice mail
arrives for the operator, or an instant message. Prints {"ready": true, "port": N} once it
listens; runs until killed or until the program that started it ends.
"""
import argparse
import json
import os
import random
import sys
import threading
import time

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
        self.link = None
        self.dialogs = {}    # extension -> subscription id
        self.presence = {}   # extension -> subscription id
        self.mwi = None
        self.calls = {}      # extension -> (call id, state)
        self.next_call = 1000
        self.voicemails = 0

    def notify(self, method, params):
        try:
            ex.handle_command(self.exchange, {"cmd": "notify", "method": method, "params": params,
                                              "link": self.link})
        except Exception as error:  # the link went away: wait for the next sign-in
            ex.log("demo: %s", error)
            self.reset()

    def ext_list(self):
        entries = [{"Ext": self.operator, "Display": "Operator", "Type": 1, "Line": 0,
                    "SipAddress": self.operator + "@127.0.0.1"}]
        for ext, name in zip(self.extensions, NAMES):
            entries.append({"Ext": ext, "Display": name, "Type": TYPES.get(name, 1), "Line": 0,
                            "SipAddress": ext + "@127.0.0.1"})
        return entries

    def take_subscriptions(self):
        docs, count = self.exchange.recorder.select({"method": "subscribe"}, self.seen)
        self.seen = count
        for doc in docs:
            params = doc.get("params") or []
            kind = params[1] if len(params) > 1 else None
            target = params[2].get("extension", "") if len(params) > 2 and isinstance(params[2], dict) else ""
            if doc.get("link") is not None:
                self.link = doc["link"]
            if kind == 6:
                self.notify("Services.CallProcessingService.extlistarrived", [doc["id"], self.ext_list()])
            elif kind == 3:
                self.dialogs[target] = doc["id"]
            elif kind == 9:
                self.presence[target] = doc["id"]
            elif kind == 10:
                self.mwi = doc["id"]

    def dialog(self, ext, call_id, state, remote):
        # Calls come in to the watched extensions and count as their active calls.
        entry = {"CallID": str(call_id), "CallType": 0, "DlgState": state, "Dir": 0,
                 "CallState": 1,
                 "Remote": '"%s" <sip:%s@127.0.0.1>' % (remote, remote), "Local": "sip:%s@127.0.0.1" % ext}
        if state == 3:
            entry["Event"] = 4
        self.notify("Services.CallProcessingService.dlgarrived", [self.dialogs[ext], [entry]])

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
            self.notify("Services.CallProcessingService.prslistarrived",
                        [{"Status": self.rng.choice(PRESENCE), "DND": 0}, self.presence[ext]])
        elif self.mwi is not None and roll < 0.92:
            self.voicemails += 1
            self.notify("Services.CallProcessingService.mwilistarrived",
                        [self.mwi, [{"Type": 1, "NewMsg": self.voicemails, "OldMsg": 2}]])
        elif watched:
            sender = self.rng.choice(watched)
            self.next_call += 1
            self.notify("Services.CallProcessingService.imarrived",
                        [{"From": sender, "Contact": '"%s"<pbx:%s>' % (sender, sender),
                          "To": "tel:" + self.operator, "MsgType": "text", "MsgSubType": "plain",
                          "MsgBody": self.rng.choice(["Are you free?", "Call me back please",
                                                      "Lunch at one?", "Thanks!"])},
                         str(self.next_call)])

    def run(self):
        while True:
            time.sleep(0.8)
            self.take_subscriptions()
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
    exchange.scenario.update({"users": {operator: password}, "rules": CALL_RULES})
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
