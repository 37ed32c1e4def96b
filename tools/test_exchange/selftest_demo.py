"""The demo exchange gives the console's panes and cards something to show, lets what the console
asks take effect, and survives the console's reconnects without sending anything twice. A
stand-in console signs in and subscribes as the console does."""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import unittest

from selftest_exchange import CALL, SYSTEM, Peer

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "demo_exchange.py")
DIRECTORY = os.path.join(HERE, "..", "demo_directory.py")
# Long enough for a loaded machine; only a hang reaches it.
WAIT_S = 30
OPERATOR = "200"
USERS = ["201", "202", "203", "204", "205", "206"]
QUEUE = "227"
PARK = "229"
# Subscriptions whose notifications carry their id second.
ID_SECOND = {"prslistarrived", "imarrived", "sendim"}
# Notifications that report on a subscription.
SUBSCRIBED = {"extlistarrived", "dlgarrived", "prslistarrived", "mwilistarrived", "vmlistarrived",
              "cdrarrived"}
RINGING, TERMINATED, CONFIRMED = 2, 3, 4


def verb(doc):
    return (doc.get("method") or "").rsplit(".", 1)[-1]


def notification(name, subscription=None):
    """Matches a notification of that verb (on that subscription)."""
    def match(doc):
        if doc["kind"] != "call" or verb(doc) != name:
            return False
        return subscription is None or doc["id"] == subscription or (
            doc["params"] and doc["params"][0] == subscription)
    return match


def dialogs(doc):
    return doc["params"][1] if len(doc["params"]) > 1 else []


class StandIn:
    """The console's side of one link: signs in, subscribes as the console does and keeps every
    document it receives."""

    def __init__(self, port, first_id):
        self.peer = Peer(socket.create_connection(("127.0.0.1", port), timeout=WAIT_S))
        self.next_id = first_id
        self.docs = []
        self.closed = False
        self.subscriptions = {}  # id -> (kind, extension)
        answer = self.peer.sign_in(OPERATOR, "secret")
        assert answer["params"] == [True, "OK"], answer

    def close(self):
        self.peer.sock.close()
        self.closed = True

    def new_id(self):
        self.next_id += 1
        return str(self.next_id)

    def request(self, name, *params, service=CALL):
        ident = self.new_id()
        args = [params[0], ident, *params[1:]] if name in ID_SECOND else [ident, *params]
        self.peer.send_call(service + name, args)
        return ident

    def about(self, name, call_id, *params):
        """A request about an existing call, which carries the call's id as its own."""
        self.peer.send_call(CALL + name, [call_id, *params])
        return call_id

    def subscribe(self, kind, extension=None):
        ident = self.request("subscribe", kind, *([{"extension": extension}] if extension else []))
        self.subscriptions[ident] = (kind, extension)
        return ident

    def register(self, watched):
        """What the console subscribes to after a sign-in, in its order."""
        self.ext_list = self.subscribe(6)
        self.wait_for("the extension list", notification("extlistarrived", self.ext_list))
        self.mail = self.subscribe(10, OPERATOR)
        self.records = self.subscribe(2)
        self.dialog = {OPERATOR: self.subscribe(3, OPERATOR)}
        self.presence = {OPERATOR: self.subscribe(9, OPERATOR)}
        for ext in watched:
            self.dialog[ext] = self.subscribe(3, ext)
            if ext in USERS:
                self.presence[ext] = self.subscribe(9, ext)

    def read_some(self, timeout=0.2):
        if self.closed:
            time.sleep(timeout)
            return
        self.peer.sock.settimeout(timeout)
        try:
            self.docs.append(self.peer.read_document())
        except socket.timeout:
            pass
        except (EOFError, ConnectionError):
            self.closed = True
        finally:
            if not self.closed:
                self.peer.sock.settimeout(WAIT_S)

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.read_some()

    def wait_for(self, what, match, since=0):
        """The first document from index since that matches; reads on until one does."""
        deadline = time.monotonic() + WAIT_S
        index = since
        while True:
            while index < len(self.docs):
                if match(self.docs[index]):
                    return self.docs[index]
                index += 1
            if time.monotonic() > deadline or self.closed:
                raise AssertionError("no %s arrived" % what)
            self.read_some()

    def wait_answer(self, ident, since=0):
        return self.wait_for("answer to %s" % ident,
                             lambda d: d["kind"] == "response" and d["id"] == ident, since)

    def leg_state(self, leg, state, since=0):
        return self.wait_for("leg %s in state %d" % (leg, state),
                             lambda d: notification("callstatechanged")(d)
                             and d["params"][:2] == [leg, state], since)

    def dialog_entry(self, extension, what, match, since=0):
        """The first dialog of the extension that matches."""
        doc = self.wait_for(what, lambda d: notification("dlgarrived", self.dialog[extension])(d)
                            and any(match(e) for e in dialogs(d)), since)
        return next(e for e in dialogs(doc) if match(e))

    def download(self, size_verb, transfer_verb, *flags):
        """A file of the exchange through its size request and the raw download phase. The
        console fetches files on a link of their own, where no notification comes between the
        bytes."""
        size = self.wait_answer(self.request(size_verb, service=SYSTEM))["params"][1]
        ident = self.request(transfer_verb, *flags, size, service=SYSTEM)
        assert self.peer.raw_recv(2) == b"OK"
        self.peer.sock.sendall(b"READY")
        data = b""
        while len(data) < size:
            data += self.peer.raw_recv(min(1024, size - len(data)))
            self.peer.sock.sendall(b"OK")
        self.wait_answer(ident)
        return data.decode("utf-8")

    def wait_notification(self, name, ident, since=0):
        return self.wait_for(name, notification(name, ident), since)


class DemoExchangeTest(unittest.TestCase):
    def setUp(self):
        self.proc = subprocess.Popen([sys.executable, "-B", DEMO, "--seed", "1"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop)
        hello = json.loads(self.proc.stdout.readline() or b"{}")
        self.assertTrue(hello.get("ready"))
        self.port = hello["port"]
        self.links = 0

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()

    def console(self, watched=()):
        self.links += 1
        console = StandIn(self.port, self.links * 1000)
        self.addCleanup(console.close)
        if watched:
            console.register(watched)
        return console

    def place_call(self, console, number):
        """A call as the console places it: the leg to the operator's telephone (whose GUID it
        asks for), then the leg to the number, joined once it answers. The two legs' ids."""
        local = console.request("createcall", "system", "pbx:" + OPERATOR, "Halyx Console", " ", 5)
        console.leg_state(local, 0)
        mark = len(console.docs)
        guid = console.wait_answer(console.about("getcallguid", local), mark)["params"][1]
        self.assertEqual(guid, "demo-guid-" + local)
        console.leg_state(local, 2)
        remote = console.request("createcall", "system", "tel:" + number, "Operator", OPERATOR)
        console.leg_state(remote, 2)
        mark = len(console.docs)
        console.about("joincalls", local, remote)
        console.leg_state(local, 4, mark)
        console.leg_state(remote, 4, mark)
        return local, remote

    def test_mailbox_call_records_and_speed_dial(self):
        console = self.console()
        mail = console.subscribe(10, OPERATOR)
        records = console.subscribe(2)

        # The mailbox from the start: every member the console reads, newest last.
        messages = console.wait_for("voice mail", notification("vmlistarrived", mail))["params"][1]
        self.assertEqual(len(messages), 3)
        for message in messages:
            self.assertEqual(set(message), {"MsgID", "Type", "State", "StartTime", "Duration",
                                            "Size", "Owner"})
            self.assertEqual(message["Type"], 1)  # voice
        self.assertEqual([m["State"] for m in messages], [1, 0, 0])
        self.assertIn('"Bob Carter" 202@', messages[1]["Owner"])
        # Voice counts are type 0: other types would tell the console the mailbox is empty.
        counts = console.wait_for("counts", notification("mwilistarrived", mail))["params"][1]
        self.assertEqual(counts, [{"Type": 0, "NewMsg": 2, "OldMsg": 1, "NewUrgentMsg": 0,
                                   "OldUrgentMsg": 0}])
        size = console.wait_answer(console.request("getvoicemailsize", OPERATOR,
                                                   messages[0]["MsgID"]))
        self.assertEqual(size["params"][1], messages[0]["Size"])

        # The operator's call to 201, answered and then ended, leaves a record of an answered call
        # placed by the operator: the operator as its own party text, the other party by name.
        leg = console.request("createcall", "system", "tel:201", "Halyx Console", OPERATOR)
        console.leg_state(leg, 2)
        console.about("closecall", leg)
        record = console.wait_for("call record", notification("cdrarrived", records))
        self.assertEqual(record["params"][1], 1)
        fields = record["params"][2]
        self.assertEqual(fields["From"], '"Operator" 200')
        self.assertEqual(fields["To"], '"Ann Baker" 201@127.0.0.1')
        self.assertTrue(fields["Start Time"].isdigit())
        for member in ("Duration", "CallGUID", "Details"):
            self.assertIn(member, fields)

        # A deleted message leaves the next list.
        mark = len(console.docs)
        console.request("deletevmlist", OPERATOR, str(messages[0]["MsgID"]))
        after = console.wait_for("voice mail", notification("vmlistarrived", mail), mark)["params"][1]
        self.assertEqual([m["MsgID"] for m in after], [m["MsgID"] for m in messages[1:]])

        # The speed-dial file is there to download.
        self.assertIn("Park 1", self.console().download("getglobalsd", "transferglobalsd", False))

    def test_reconnects_send_nothing_twice(self):
        """Three reconnects in a row, the link ended by the console and by the exchange: every
        link is told the current state once, on its own subscriptions, and each message the
        operator sends is answered once, on the link it was sent on."""
        seen = []
        for round_, ended_by in enumerate(["console", "exchange", "console", None]):
            console = self.console(USERS + [QUEUE, PARK])
            body = "hello %d" % round_
            message = console.request("sendim", {"From": OPERATOR, "To": "tel:202", "MsgType": "text",
                                                 "MsgSubType": "plain", "MsgBody": body})
            console.wait_for("the reply", lambda d: notification("imarrived")(d)
                             and d["params"][0]["MsgBody"] == "Got it: " + body)
            console.pump(2.5)  # the exchange goes on with its own changes meanwhile
            if ended_by == "console":
                console.close()
            elif ended_by == "exchange":
                os.kill(self.proc.pid, signal.SIGUSR1)
                deadline = time.monotonic() + WAIT_S
                while not console.closed and time.monotonic() < deadline:
                    console.read_some()
                self.assertTrue(console.closed, "the exchange did not end the link")
            seen.append((console, message, body))
            # The exchange keeps changing while nobody listens: nothing of it may reach the next
            # link but the state it leads to.
            time.sleep(1.5)

        previous_mail = None
        for number, (console, message, body) in enumerate(seen, 1):
            with self.subTest(link=number):
                previous_mail = self.check_link(console, message, body, previous_mail)

    def check_link(self, console, message, body, previous_mail):
        """What one link of the console was sent; the mailbox it was last told."""
        calls = [d for d in console.docs if d["kind"] == "call"]
        # Each notification reports on a subscription of this link.
        for doc in calls:
            if verb(doc) in SUBSCRIBED:
                subscription = doc["params"][1] if verb(doc) in ID_SECOND else doc["params"][0]
                self.assertIn(subscription, console.subscriptions, doc["method"])
        # The extension list once for its subscription.
        self.assertEqual(len([d for d in calls if verb(d) == "extlistarrived"]), 1)
        # The message answered once: one delivery report, one reply, and nothing else that would
        # open a pile of alerts.
        reports = [d for d in calls if verb(d) == "responseim"]
        self.assertEqual([d["params"] for d in reports], [[message, True]])
        texts = [d["params"][0]["MsgBody"] for d in calls if verb(d) == "imarrived"]
        self.assertEqual([t for t in texts if t.startswith("Got it: ")], ["Got it: " + body])
        self.assertLessEqual(len(texts), 3)
        # The mailbox: told on subscribing and again only when it changes, kept from link to
        # link (not filled anew).
        lists = [[m["MsgID"] for m in d["params"][1]] for d in calls if verb(d) == "vmlistarrived"]
        self.assertTrue(lists)
        for before, after in zip(lists, lists[1:]):
            self.assertNotEqual(before, after)
        if previous_mail is not None:
            self.assertEqual(lists[0][:len(previous_mail)], previous_mail)
            self.assertLessEqual(len(lists[0]), len(previous_mail) + 1)
        # The caller waiting in the park orbit is told on every link.
        parked = [e for d in calls if verb(d) == "dlgarrived"
                  and d["params"][0] == console.dialog[PARK] for e in dialogs(d)]
        self.assertTrue(parked and parked[0]["DlgState"] == CONFIRMED)
        return lists[-1]

    def test_presence_statuses_and_own_status(self):
        console = self.console([])
        statuses = console.download("getprslist", "xferprslist")
        for status in ("Online", "Away", "DND", "Offline"):
            self.assertIn("status=%s\r\n" % status, statuses)
        self.assertEqual(statuses.count("secion_id="), statuses.count("["))

        own = console.subscribe(9, OPERATOR)
        first = console.wait_for("own presence", notification("prslistarrived", own))
        self.assertEqual(first["params"][0], {"Status": "Online", "DND": 0})
        for status, dnd in (("Away", 0), ("DND", 1), ("Online", 0)):
            mark = len(console.docs)
            console.request("onlinestatusupdate", OPERATOR, status)
            doc = console.wait_for(status, notification("prslistarrived", own), mark)
            self.assertEqual(doc["params"][0], {"Status": status, "DND": dnd})

        # A status note the operator sets comes back as the exchange tells every watcher.
        console.request("updatecustomps", OPERATOR, "Online", "Back at two", service=SYSTEM)
        echo = console.wait_for("the note", notification("updatecustomps"))
        self.assertEqual(echo["params"][1:], [OPERATOR, "Online", "Back at two"])

    def test_queue_callers_and_park_orbit(self):
        console = self.console([])
        queue = console.subscribe(3, QUEUE)
        callers = dialogs(console.wait_for("queue", notification("dlgarrived", queue)))
        self.assertGreaterEqual(len(callers), 2)
        for caller in callers:
            # Talking to the queue and active: the queue card's pop-up lists exactly these.
            self.assertEqual((caller["DlgState"], caller["CallState"]), (CONFIRMED, 1))
            self.assertIn("@", caller["Remote"])
        park = console.subscribe(3, PARK)
        parked = dialogs(console.wait_for("park orbit", notification("dlgarrived", park)))
        self.assertEqual([p["DlgState"] for p in parked], [CONFIRMED])

    def test_operator_call_shows_on_own_card(self):
        console = self.console([])
        own = console.subscribe(3, OPERATOR)
        console.dialog = {OPERATOR: own}
        records = console.subscribe(2)
        local, remote = self.place_call(console, "0612345678")
        # The operator's telephone: rung by the console, then talking to the number, under the
        # GUID the console was given (so that the console knows the call as its own).
        entry = console.dialog_entry(OPERATOR, "own call",
                                     lambda e: e["CallID"] == local and "0612345678" in e["Remote"])
        self.assertEqual((entry["DlgState"], entry["CallGUID"], entry["CallState"]),
                         (CONFIRMED, "demo-guid-" + local, 0))
        mark = len(console.docs)
        console.about("closecall", local)
        console.about("closecall", remote)
        ended = console.wait_for("end of the own call", lambda d: notification("dlgarrived", own)(d)
                                 and dialogs(d)[0]["DlgState"] == TERMINATED, mark)
        self.assertEqual(dialogs(ended)[0]["CallID"], local)
        record = console.wait_for("call record", notification("cdrarrived", records), mark)
        self.assertEqual(record["params"][2]["To"], '"Taxi" 0612345678@127.0.0.1')

    def test_consultative_transfer_names_the_new_partners(self):
        """Ann is held while the operator consults Bob; the operator then joins the two and
        leaves. Each watched telephone's dialog names the other as its partner from then on, and
        the two hang up together."""
        console = self.console([])
        console.dialog = {ext: console.subscribe(3, ext) for ext in (OPERATOR, "201", "202")}
        local, ann = self.place_call(console, "201")
        mark = len(console.docs)
        console.about("unjoincalls", local, ann)
        console.leg_state(ann, 5, mark)
        bob = console.request("createcall", "system", "tel:202", "Operator", OPERATOR)
        console.leg_state(bob, 2, mark)
        console.about("joincalls", local, bob)
        console.leg_state(bob, 4, mark)
        ann_call = console.dialog_entry("201", "Ann talking to the operator",
                                        lambda e: e["DlgState"] == CONFIRMED
                                        and "sip:200@" in e["Remote"])["CallID"]
        bob_call = console.dialog_entry("202", "Bob talking to the operator",
                                        lambda e: e["DlgState"] == CONFIRMED
                                        and "sip:200@" in e["Remote"], mark)["CallID"]

        mark = len(console.docs)
        console.about("unjoincalls", local, bob)
        console.leg_state(bob, 5, mark)
        console.about("joincalls", bob, ann)
        console.leg_state(ann, 4, mark)
        console.about("closecall", local)
        for ext, call, partner in (("201", ann_call, '"Bob Carter" <sip:202@pbx>'),
                                   ("202", bob_call, '"Ann Baker" <sip:201@pbx>')):
            entry = console.dialog_entry(ext, "%s's new partner" % ext,
                                         lambda e, call=call: e["CallID"] == call, mark)
            self.assertEqual((entry["DlgState"], entry["Remote"]), (CONFIRMED, partner))
        # One conversation: when the world ends it, both telephones hang up at once.
        mark = len(console.docs)
        ended = console.wait_for("the end of the conversation", lambda d: notification(
            "dlgarrived")(d) and any(e["CallID"] in (ann_call, bob_call)
                                     and e["DlgState"] == TERMINATED for e in dialogs(d)), mark)
        first = next(e["CallID"] for e in dialogs(ended) if e["DlgState"] == TERMINATED)
        other = bob_call if first == ann_call else ann_call
        after = console.wait_for("the next dialog", notification("dlgarrived"),
                                 console.docs.index(ended) + 1)
        self.assertEqual([(e["CallID"], e["DlgState"]) for e in dialogs(after)],
                         [(other, TERMINATED)])

    def test_hold_park_and_pick_up(self):
        console = self.console([])
        console.dialog = {OPERATOR: console.subscribe(3, OPERATOR), PARK: console.subscribe(3, PARK)}
        first = console.dialog_entry(PARK, "the parked caller", lambda e: e["DlgState"] == CONFIRMED)
        local, remote = self.place_call(console, "0698765432")

        # Parking: the pair is parted, the far end held, then parked; its leg ends and the caller
        # waits in the orbit. The park announcement played to the operator ends.
        mark = len(console.docs)
        console.about("unjoincalls", local, remote)
        console.leg_state(remote, 5, mark)
        console.about("holdcall", remote, True)
        held = console.wait_for("hold", notification("callheld"), mark)
        self.assertEqual(held["params"], [remote, True, True])
        console.about("parkcall", remote, PARK)
        parked = console.wait_for("park", notification("callparked"), mark)
        self.assertEqual(parked["params"], [remote, PARK, True])
        console.leg_state(remote, 3, mark)
        console.dialog_entry(PARK, "the new parked caller",
                             lambda e: e["DlgState"] == CONFIRMED and "0698765432" in e["Remote"], mark)
        console.about("playmessage", local, "callparked.wav", 1)
        console.wait_for("end of the announcement",
                         lambda d: notification("messageplayed")(d) and d["params"] == [local], mark)
        console.about("closecall", local)

        # Picking up: the console has the operator's telephone sent to the orbit; the caller who
        # waited longest leaves it and talks on the telephone, a call the console then splits.
        mark = len(console.docs)
        pick = console.request("createcall", "system", "pbx:" + OPERATOR, "Halyx Console", " ", 5)
        asked = len(console.docs)
        console.wait_answer(console.about("getcallguid", pick), asked)
        console.leg_state(pick, 2)
        console.about("transfercall", pick, "pbx:" + PARK, OPERATOR)
        console.leg_state(pick, 0, mark)
        console.dialog_entry(PARK, "the picked-up caller leaving",
                             lambda e: e["DlgState"] == TERMINATED and e["CallID"] == first["CallID"],
                             mark)
        talking = console.dialog_entry(OPERATOR, "the picked-up call",
                                       lambda e: e["CallID"] == pick and e["DlgState"] == CONFIRMED
                                       and e["Remote"] == first["Remote"], mark)
        listed = console.wait_notification("callslistarrived", console.request("getcallslist", OPERATOR))
        courier = '"Courier" <sip:0761112233@pbx>'
        self.assertIn({"CallID": pick, "Caller": courier, "Callee": "pbx:" + OPERATOR,
                       "CallGUID": talking["CallGUID"], "OnHold": 0},
                      [{k: v for k, v in e.items() if k != "StartTime"} for e in listed["params"][2]])
        console.about("splitcall", pick)
        split = console.wait_for("split", notification("callissplit"), mark)["params"]
        self.assertEqual(split[0], pick)
        self.assertEqual((split[1]["UserInfo1"], split[1]["UserInfo2"]),
                         ("pbx:" + OPERATOR, courier))
        self.assertNotIn(split[1]["CallID1"], (split[1]["CallID2"], pick))

    def test_park_code_parks_the_held_call(self):
        """The park code dialled while a call is held (the telephone holds it when it answers the
        console's next call) parks that call: its legs end and its party waits in the orbit."""
        console = self.console([])
        console.dialog = {OPERATOR: console.subscribe(3, OPERATOR), PARK: console.subscribe(3, PARK)}
        local, remote = self.place_call(console, "0698765432")
        service = console.request("createcall", "system", "pbx:" + OPERATOR, "Halyx Console", " ", 5)
        asked = len(console.docs)
        console.wait_answer(console.about("getcallguid", service), asked)
        console.leg_state(service, 2)
        listed = console.wait_notification("callslistarrived", console.request("getcallslist", OPERATOR))
        self.assertEqual([(e["CallID"], e["OnHold"]) for e in listed["params"][2]], [(local, 1)])
        mark = len(console.docs)
        console.about("transfercall", service, "pbx:*5", OPERATOR)
        console.leg_state(service, 0, mark)
        console.leg_state(local, 3, mark)
        console.leg_state(remote, 3, mark)
        console.dialog_entry(PARK, "the parked party",
                             lambda e: e["DlgState"] == CONFIRMED and "0698765432" in e["Remote"], mark)
        for call in (service, local):
            console.dialog_entry(OPERATOR, "the end of %s on the telephone" % call,
                                 lambda e, call=call: e["CallID"] == call
                                 and e["DlgState"] == TERMINATED, mark)

    def test_intercept(self):
        """A call ringing at a watched user rings the operator's telephone instead, which
        answers; the user's telephone stops ringing."""
        console = self.console(USERS)
        mark = len(console.docs)
        while True:
            # The user may answer before the redirect arrives; then the next ringing call.
            doc = console.wait_for("a ringing user", lambda d: notification("dlgarrived")(d) and any(
                e["DlgState"] == RINGING for e in dialogs(d)), mark)
            ringing = next(e for e in dialogs(doc) if e["DlgState"] == RINGING)
            ext = next(x for x, s in console.dialog.items() if s == doc["params"][0])
            mark = len(console.docs)
            console.about("redirectcall", ringing["CallID"], {"target": ["tel:" + OPERATOR]})
            left = console.dialog_entry(ext, "the ringing call's next state",
                                        lambda e: e["CallID"] == ringing["CallID"], mark)
            if left["DlgState"] == TERMINATED:
                break
        rings = console.dialog_entry(OPERATOR, "the operator's telephone ringing",
                                     lambda e: e["DlgState"] == RINGING, mark)
        self.assertEqual(rings["Remote"], ringing["Remote"])
        self.assertTrue(rings["CallGUID"])
        self.assertEqual(rings["CallState"], 0)
        console.dialog_entry(OPERATOR, "the operator answering",
                             lambda e: e["CallID"] == rings["CallID"] and e["DlgState"] == CONFIRMED,
                             mark)


class DemoDirectoryTest(unittest.TestCase):
    """The demo's directory serves the demo exchange's people and some outside contacts as the
    console's directory search asks for them, and leaves nothing running once it is ended."""

    def setUp(self):
        self.proc = subprocess.Popen([sys.executable, "-B", DIRECTORY], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.addCleanup(self.stop)
        hello = json.loads(self.proc.stdout.readline() or "{}")
        self.assertTrue(hello.get("ready"), self.proc.stderr.read() if not hello else hello)
        self.port, self.base, self.folder = hello["port"], hello["base"], hello["folder"]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(WAIT_S)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()
        self.proc.stderr.close()

    def answers(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=WAIT_S).close()
            return True
        except OSError:
            return False

    def gone(self):
        """Waits (bounded) until the server's port is closed."""
        deadline = time.monotonic() + WAIT_S
        while self.answers() and time.monotonic() < deadline:
            time.sleep(0.05)
        return not self.answers()

    def search(self, kind):
        """Name and numbers of each entry of that class, as the console's search asks for them."""
        found = subprocess.run(
            ["ldapsearch", "-x", "-LLL", "-o", "ldif-wrap=no", "-H",
             "ldap://127.0.0.1:%d" % self.port, "-b", self.base,
             "(&(objectCategory=person)(objectClass=%s))" % kind, "cn", "telephoneNumber",
             "mobile"], capture_output=True, text=True, timeout=WAIT_S)
        self.assertEqual(found.returncode, 0, found.stderr)
        entries = {}
        for block in found.stdout.strip().split("\n\n"):
            values = dict(line.split(": ", 1) for line in block.splitlines() if ": " in line)
            entries[values["cn"]] = (values.get("telephoneNumber"), values.get("mobile"))
        return entries

    def test_people_and_contacts_answer_a_search(self):
        users = self.search("user")
        self.assertEqual(users["Ann Baker"][0], "201")
        self.assertTrue(users["Ann Baker"][1], "some people have a mobile number too")
        self.assertEqual(users["Zoe Brooks"][0], "225")
        self.assertNotIn("Sales queue", users, "queues and the park orbit are no people")
        contacts = self.search("contact")
        self.assertEqual(contacts["Taxi"][0], "0612345678")
        self.assertEqual(contacts["Florist"][0], "0698765432")
        self.assertGreaterEqual(len(users) + len(contacts), 30)

    def test_ending_it_stops_the_server_and_removes_its_folder(self):
        self.assertTrue(os.path.isdir(self.folder))
        self.proc.send_signal(signal.SIGTERM)
        self.assertEqual(self.proc.wait(WAIT_S), 0)
        self.assertFalse(self.answers())
        self.assertFalse(os.path.exists(self.folder))

    def test_a_killed_directory_leaves_no_server_running(self):
        self.proc.kill()
        self.proc.wait(WAIT_S)
        self.assertTrue(self.gone(), "the server outlived the script that started it")
        shutil.rmtree(self.folder, ignore_errors=True)

if __name__ == "__main__":
    unittest.main()
