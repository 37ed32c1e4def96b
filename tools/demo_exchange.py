#!/usr/bin/env python3
"""A lively test exchange for trying the console by hand (tools/dev.sh run).

    demo_exchange.py [--port N] [--user 200:secret] [--seed N]

Serves the test exchange on loopback with an extension list of a few dozen extensions and keeps
it busy: users ring, dial, talk, hang up and change presence; callers wait in the sales queue and
one waits in the park orbit; now and then a voice mail arrives for the operator, an outside caller
gives up before the operator answers, or an instant message arrives. What the console asks takes
effect: the operator's calls ring, are answered and joined, and show on the operator's own card;
a call can be held and parked, a parked call picked up, a ringing call intercepted (the operator's
telephone rings and answers); every call leg has a GUID; the operator's presence and status note
follow the status menus, which list the exchange's presence statuses. A message the operator sends
is delivered and answered once by its recipient. The operator's mailbox starts with a few messages
that can be played, downloaded and deleted; every call of the operator ends in a call record; the
speed-dial list holds a few extensions and outside numbers.

Everything the exchange knows (presence, calls, queue, park orbit, mailbox) outlives a link: when
the console connects again it is told the current state once, on its new subscriptions, and
nothing it was told on an earlier link is sent again.

Prints {"ready": true, "port": N} once it listens; runs until killed or until the program that
started it ends. SIGUSR1 closes the console's link from the exchange's side, as a restarted
exchange would.
"""
import argparse
import base64
import heapq
import io
import json
import math
import os
import random
import signal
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
# Extension types (the exchange's numbering): 0 attendant, 1 user, 3 call park, 4 paging,
# 7 ACD group.
USER, ATTENDANT, CALL_PARK, PAGING, QUEUE = 1, 0, 3, 4, 7
TYPES = {"Reception": ATTENDANT, "Sales queue": QUEUE, "Support queue": QUEUE, "Park 1": CALL_PARK,
         "Paging": PAGING}
# Outside callers: number and the name their network sends (none for some).
OUTSIDE = [("0612345678", "Taxi"), ("0201234567", "Head office"), ("0761112233", "Courier"),
           ("0301239876", ""), ("0555001122", ""), ("0698765432", "Florist")]
HOST = "127.0.0.1"
# The host part of the SIP addresses in dialogs; the cards show what stands before it.
SIP_HOST = "pbx"
CALL = "Services.CallProcessingService."
SYSTEM = "Services.SystemService."
# The speed-dial file: code, number, name.
SPEED_DIAL = [("1", "201", "Ann Baker"), ("2", "202", "Bob Carter"), ("3", "226", "Reception"),
              ("4", "229", "Park 1"), ("10", "0612345678", "Taxi"),
              ("11", "0201234567", "Head office"), ("12", "0761112233", "Courier")]
# The presence statuses the exchange defines (its presence-status list file): id, status,
# aliases. The console offers every one but "Offline" in its status menus.
PRESENCE_STATUSES = [(1, "Online", "Available"), (2, "Away", "Be right back"),
                     (3, "DND", "Do not disturb"), (4, "Busy", "On the phone"),
                     (5, "Meeting", "In a meeting"), (6, "Lunch", "Out for lunch"),
                     (7, "Vacation", "On holiday"), (8, "Offline", "Not available")]
# How often the watched users take each status (the operator's own status is the operator's).
PRESENCE_WEIGHTS = {"Online": 8, "Away": 2, "DND": 1, "Busy": 2, "Meeting": 1, "Lunch": 1,
                    "Offline": 1}
VOICE_MAIL_SECONDS = 3
# The exchange's feature codes that it acts on (the console's defaults).
PARK_CODE = "*5"
MONITOR_CODES = ("*91", "*92", "*93")
# Dialog states and the event of an ended dialog (3: the watched extension hung up itself;
# 4, the far end hung up, would leave the card showing a busy line).
TRYING, EARLY, TERMINATED, CONFIRMED = 0, 2, 3, 4
LOCAL_BYE = 3
# Leg states of "callstatechanged".
LEG_TRYING, LEG_RINGING, LEG_CONFIRMED, LEG_CLOSED, LEG_JOINED, LEG_UNJOINED = range(6)
# The pace of the world: one tick every STEP_S seconds, and per tick the chance of each kind of
# change.
STEP_S = 0.5
CHANCE = {"user_call": 0.55, "presence": 0.12, "queue": 0.16, "voice_mail": 0.008,
          "missed_call": 0.008, "message": 0.006}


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


def presence_file():
    """The presence-status list as the exchange serves it: one section per status."""
    return "".join("[status%d]\r\nsecion_id=%d\r\nstatus=%s\r\naliases=%s\r\n\r\n"
                   % (ident, ident, status, aliases)
                   for ident, status, aliases in PRESENCE_STATUSES)


def number_of(text):
    """A call id as the console writes it (decimal text); 0 for anything else."""
    text = str(text)
    return int(text) if text.isdigit() else 0


def guid_of(call_id):
    """The GUID of a call; "getcallguid" answers the same (CALL_RULES)."""
    return "demo-guid-%s" % call_id


# What the exchange answers at once, on the link's own thread; everything that follows an answer
# is the Demo's.
CALL_RULES = [
    # Every subscription is granted: until the exchange says so, the console shows a watched
    # extension's card as not yet followed and leaves its dialogs and presence undrawn.
    {"method": "subscribe", "action": "answer", "values": [True, 0]},
    {"method": "getcallguid", "action": "answer", "values": [guid_of("$id")]},
]


class LinkGone(Exception):
    pass


class Session:
    """The console's signed-in link and what it subscribed to on it. Everything sent on behalf
    of a session goes to its link only; a new link starts a new session from nothing."""

    def __init__(self, link):
        self.link = link
        self.dialogs = {}    # extension -> subscription id
        self.presence = {}   # extension -> subscription id
        self.mail = None
        self.records = None

    def forget(self, subscription):
        for table in (self.dialogs, self.presence):
            for ext, ident in list(table.items()):
                if ident == subscription:
                    del table[ext]
        if self.mail == subscription:
            self.mail = None
        if self.records == subscription:
            self.records = None


class Call:
    """A call on an extension's telephone, as its dialogs report it."""

    def __init__(self, ident, user, name, state, incoming=True, active=1, guid="", operator=False):
        self.id = ident
        self.user = user          # the far end: an extension or an outside number
        self.name = name          # the far end's display name
        self.state = state        # TRYING (dialling), EARLY (ringing) or CONFIRMED (talking)
        self.since = time.time()  # when the call entered its state
        self.incoming = incoming
        self.active = active      # the dialog's CallState: 1 counts as an active call
        self.guid = guid
        self.operator = operator  # the operator's doing: the world's own changes leave it alone
        self.held = False
        self.announced = True     # its dialogs may be sent (see Demo.own_call)
        self.partner = None       # (extension, call id) of the watched far end it talks to

    def enter(self, state):
        self.state = state
        self.since = time.time()


class Leg:
    """A call leg the console asked for (or got from a split)."""

    def __init__(self, ident, local, user="", name="", own=None, incoming=False):
        self.id = ident
        self.local = local        # the leg to the operator's telephone
        self.user = user          # a remote leg's party
        self.name = name
        self.own = own            # the call on the operator's telephone that the leg carries
        self.incoming = incoming  # a remote leg of a call that came in
        self.state = LEG_CLOSED
        self.start = time.time()
        self.watched = None       # (extension, call id) when the party is an extension's telephone


class Demo:
    def __init__(self, exchange, operator, rng):
        self.exchange = exchange
        self.operator = operator
        self.rng = rng
        self.extensions = ["%d" % (201 + i) for i in range(len(NAMES))]
        self.types = {ext: TYPES.get(name, USER) for ext, name in zip(self.extensions, NAMES)}
        self.names = dict(zip(self.extensions, NAMES))
        self.names[operator] = "Operator"
        self.queues = [e for e in self.extensions if self.types[e] == QUEUE]
        self.parks = [e for e in self.extensions if self.types[e] == CALL_PARK]
        self.seen = 0             # recorder records taken so far; never goes back
        self.session = None
        self.events = []          # heap of (due, sequence, session, function, arguments)
        self.sequence = 0
        self.next_id = 7000
        self.close_asked = threading.Event()
        # What the exchange knows, whatever link the console uses.
        self.status = {ext: self.rng.choice(self.weighted_statuses()) for ext in self.extensions
                       if self.types[ext] == USER}
        self.status[operator] = "Online"
        self.calls = {ext: {} for ext in self.extensions + [operator]}  # ext -> call id -> Call
        self.legs = {}            # call id -> Leg
        self.mailbox = []         # the operator's voice-mail messages, oldest first
        self.next_message = 1
        self.start_world()

    # ---- the world as the console first finds it ------------------------------------------

    def start_world(self):
        now = time.time()
        for caller, age, state in (("0201234567", 7200, 1), ("202", 1500, 0), ("0761112233", 300, 0)):
            self.leave_message(caller, now - age, state)
        # A caller waits in the park orbit to be picked up, two in the sales queue.
        for park in self.parks[:1]:
            user, name = OUTSIDE[2]
            self.add_call(park, Call(self.new_id(), user, name, CONFIRMED), notify=False)
        for user, name in OUTSIDE[:2]:
            self.add_call(self.queues[0], Call(self.new_id(), user, name, CONFIRMED), notify=False)

    def weighted_statuses(self):
        return [s for s, weight in PRESENCE_WEIGHTS.items() for _ in range(weight)]

    def new_id(self):
        self.next_id += 1
        return self.next_id

    # ---- texts --------------------------------------------------------------------------------

    def name_of(self, number):
        return self.names.get(number) or dict(OUTSIDE).get(number, "")

    def party(self, number):
        """A party as the exchange's call records write it; the operator by its own text."""
        if number == self.operator:
            return '"Operator" %s' % number
        name = self.name_of(number)
        return ('"%s" %s@%s' % (name, number, HOST)) if name else "%s@%s" % (number, HOST)

    def address(self, number):
        """A party as an address of the exchange: an extension as "pbx:", an outside caller as
        the SIP address its call came from (with the name its network sent)."""
        name = self.name_of(number)
        if number == self.operator or number in self.names:
            return '"%s"<pbx:%s>' % (name, number) if name else "pbx:" + number
        sip = "sip:%s@%s" % (number, SIP_HOST)
        return '"%s" <%s>' % (name, sip) if name else sip

    def dialog_entry(self, ext, call, ended=False):
        remote = "sip:%s@%s" % (call.user, SIP_HOST)
        entry = {"CallID": str(call.id), "CallType": 0, "Dir": 0 if call.incoming else 1,
                 "DlgState": TERMINATED if ended else call.state, "CallState": call.active,
                 "Remote": '"%s" <%s>' % (call.name, remote) if call.name else remote,
                 "Local": "sip:%s@%s" % (ext, SIP_HOST)}
        if call.guid:
            entry["CallGUID"] = call.guid
        if ended:
            entry["Event"] = LOCAL_BYE
        elif call.state == CONFIRMED:
            entry["Dur"] = int(time.time() - call.since)
        return entry

    # ---- sending ------------------------------------------------------------------------------

    def send(self, method, params):
        """Notifies the console on its current link; False when there is none (any more)."""
        session = self.session
        if session is None:
            return False
        try:
            ex.handle_command(self.exchange, {"cmd": "notify", "method": method, "params": params,
                                              "link": session.link})
            return True
        except Exception as error:  # the link went away: wait for the next sign-in
            ex.log("demo: link %d: %s", session.link, error)
            self.end_session()
            return False

    def later(self, delay_s, function, *args, world=False):
        """Runs function after delay_s on the demo's thread. A follow-up of something the console
        asked belongs to its session and is dropped when that session ends; a change of the
        world (world=True) happens anyway."""
        self.sequence += 1
        owner = None if world else self.session
        heapq.heappush(self.events, (time.monotonic() + delay_s, self.sequence, owner, function,
                                     args))

    def run_due(self):
        now = time.monotonic()
        while self.events and self.events[0][0] <= now:
            _, _, owner, function, args = heapq.heappop(self.events)
            if owner is None or owner is self.session:
                function(*args)

    def notify_dialogs(self, ext, entries):
        if self.session is not None and ext in self.session.dialogs and entries:
            self.send(CALL + "dlgarrived", [self.session.dialogs[ext], entries])

    def notify_presence(self, ext):
        if self.session is not None and ext in self.session.presence:
            status = self.status.get(ext, "Online")
            dnd = 1 if status.lower() in ("dnd", "do not disturb") else 0
            self.send(CALL + "prslistarrived", [{"Status": status, "DND": dnd},
                                                self.session.presence[ext]])

    def send_mailbox(self):
        """The mailbox's messages and the waiting counts (voice messages are type 0)."""
        if self.session is None or self.session.mail is None:
            return
        mail = self.session.mail
        self.send(CALL + "vmlistarrived", [mail, [dict(m) for m in self.mailbox]])
        new = sum(1 for m in self.mailbox if m["State"] == 0)
        self.send(CALL + "mwilistarrived",
                  [mail, [{"Type": 0, "NewMsg": new, "OldMsg": len(self.mailbox) - new,
                           "NewUrgentMsg": 0, "OldUrgentMsg": 0}]])

    def call_record(self, caller, callee, number, start, duration, details=""):
        """A call detail record; number 1 answered, 2 missed, other values not answered."""
        if self.session is None or self.session.records is None:
            return
        self.send(CALL + "cdrarrived",
                  [self.session.records, number,
                   {"FromType": 0, "From": self.party(caller), "ToType": 0, "To": self.party(callee),
                    "Start Time": str(int(start)), "Duration": int(duration),
                    "CallGUID": guid_of(self.new_id()), "Details": details, "CIRCaller": False}])

    def message(self, sender, body):
        name = self.name_of(sender) or sender
        self.send(CALL + "imarrived",
                  [{"From": sender, "Contact": '"%s"<pbx:%s>' % (name, sender),
                    "To": "tel:" + self.operator, "MsgType": "text", "MsgSubType": "plain",
                    "MsgBody": body}, str(self.new_id())])

    # ---- the world's calls --------------------------------------------------------------------

    def add_call(self, ext, call, notify=True):
        self.calls[ext][call.id] = call
        if notify:
            self.notify_dialogs(ext, [self.dialog_entry(ext, call)])

    def change_call(self, ext, call, state):
        call.enter(state)
        self.notify_dialogs(ext, [self.dialog_entry(ext, call)])

    def end_call(self, ext, call):
        if self.calls[ext].pop(call.id, None) is not None:
            self.notify_dialogs(ext, [self.dialog_entry(ext, call, ended=True)])
            if call.partner is not None:
                # One conversation: the other telephone hangs up with it.
                other_ext, other_id = call.partner
                other = self.calls[other_ext].get(other_id)
                if other is not None:
                    other.partner = None
                    self.end_call(other_ext, other)

    def own_calls(self):
        return self.calls[self.operator]

    def sync_own(self, call):
        """Tells the operator's own card about a call of the operator's telephone. A call the
        console placed is told only once the console has its GUID (it asks when the leg starts),
        so that the console knows the call as its own and does not take it for a second one."""
        if call.announced and call.id in self.own_calls():
            self.notify_dialogs(self.operator, [self.dialog_entry(self.operator, call)])

    def end_own(self, call):
        if call.announced:
            self.end_call(self.operator, call)
        else:
            self.own_calls().pop(call.id, None)

    # ---- sessions -----------------------------------------------------------------------------

    def start_session(self, link):
        if self.session is not None:
            self.end_session()
        self.session = Session(link)
        ex.log("demo: the console subscribes on link %d", link)

    def end_session(self):
        """The console's link is gone: its calls went with it (the console forgets every call it
        controlled when it disconnects); the rest of the world goes on."""
        if self.session is None:
            return
        ex.log("demo: link %d ended", self.session.link)
        self.session = None
        self.events = [e for e in self.events if e[2] is None]
        heapq.heapify(self.events)
        for leg in self.legs.values():
            if leg.watched is not None:
                ext, ident = leg.watched
                self.calls[ext].pop(ident, None)
        self.legs.clear()
        self.own_calls().clear()

    def check_link(self):
        if self.session is None:
            return
        try:
            state = self.exchange.link(self.session.link).state
        except KeyError:
            state = "closed"
        if state != "open":
            self.end_session()

    def close_link(self):
        """SIGUSR1: the exchange ends the console's link."""
        if self.session is None:
            ex.log("demo: no link of the console to close")
            return
        try:
            ex.handle_command(self.exchange, {"cmd": "close", "link": self.session.link})
        except Exception as error:
            ex.log("demo: closing link %d: %s", self.session.link, error)
        self.end_session()

    # ---- what the console asks ----------------------------------------------------------------

    def take_documents(self):
        docs, self.seen = self.exchange.recorder.select({"kind": "call"}, self.seen)
        for doc in docs:
            verb = (doc.get("method") or "").rsplit(".", 1)[-1].lower()
            params = doc.get("params") or []
            if verb == "subscribe" and (self.session is None or self.session.link != doc["link"]):
                # Only the console's own link subscribes; a new one means the console connected
                # again (its file transfers sign in on links of their own and subscribe nothing).
                self.start_session(doc["link"])
            if self.session is None or doc["link"] != self.session.link:
                continue
            handler = getattr(self, "on_" + verb, None)
            if handler is not None:
                handler(doc, params)

    def on_subscribe(self, doc, params):
        kind = params[1] if len(params) > 1 else None
        target = params[2].get("extension", "") if len(params) > 2 and isinstance(params[2], dict) else ""
        session = self.session
        if kind == 6:
            self.send(CALL + "extlistarrived", [doc["id"], self.ext_list()])
        elif kind == 3:
            session.dialogs[target] = doc["id"]
            if target in self.calls:
                self.notify_dialogs(target, [self.dialog_entry(target, c)
                                             for c in self.calls[target].values() if c.announced])
        elif kind == 9:
            session.presence[target] = doc["id"]
            self.notify_presence(target)
        elif kind == 10:
            session.mail = doc["id"]
            self.send_mailbox()
        elif kind == 2:
            session.records = doc["id"]

    def on_unsubscribe(self, doc, params):
        self.session.forget(doc["id"])

    def ext_list(self):
        entries = [{"Ext": self.operator, "Display": "Operator", "Type": USER, "Line": 0,
                    "SipAddress": self.operator + "@" + HOST}]
        for ext in self.extensions:
            entries.append({"Ext": ext, "Display": self.names[ext], "Type": self.types[ext],
                            "Line": 0, "SipAddress": ext + "@" + HOST})
        return entries

    def leg_state(self, ident, state):
        leg = self.legs.get(ident)
        if leg is not None:
            leg.state = state
        self.send(CALL + "callstatechanged", [str(ident), state, 0])
        if leg is None:
            return
        if leg.local and state == LEG_CONFIRMED and leg.own in self.own_calls():
            # The operator's telephone answers; a call it was in is held meanwhile.
            for other in self.own_calls().values():
                if other.id != leg.own and other.state == CONFIRMED:
                    other.held = True
            own = self.own_calls()[leg.own]
            own.enter(CONFIRMED)
            self.sync_own(own)
        elif not leg.local and state in (LEG_RINGING, LEG_CONFIRMED) and leg.watched is not None:
            ext, call_id = leg.watched
            call = self.calls[ext].get(call_id)
            if call is not None:
                self.change_call(ext, call, EARLY if state == LEG_RINGING else CONFIRMED)

    def on_createcall(self, doc, params):
        ident = number_of(doc["id"])
        destination = str(params[2]) if len(params) > 2 else ""
        if destination.startswith("pbx:"):
            # The exchange calls the operator's telephone for the console; the telephone rings
            # with the console as the caller and answers.
            leg = Leg(ident, True, own=ident)
            own = Call(ident, self.operator, "Halyx Console", EARLY, guid=guid_of(ident), active=0,
                       operator=True)
            own.announced = False
            self.own_calls()[ident] = own
            self.legs[ident] = leg
            self.later(0.2, self.leg_state, ident, LEG_TRYING)
            self.later(0.5, self.leg_state, ident, LEG_RINGING)
            self.later(1.3, self.leg_state, ident, LEG_CONFIRMED)
        else:
            number = destination.split(":", 1)[-1]
            leg = Leg(ident, False, number, self.name_of(number))
            self.legs[ident] = leg
            if self.types.get(number) == USER:
                # The user's telephone rings with the operator's call when the leg does.
                call = Call(self.new_id(), self.operator, "Operator", TRYING, operator=True)
                self.add_call(number, call, notify=False)
                leg.watched = (number, call.id)
            self.later(0.2, self.leg_state, ident, LEG_TRYING)
            self.later(0.6, self.leg_state, ident, LEG_RINGING)
            self.later(2.2, self.leg_state, ident, LEG_CONFIRMED)

    def on_getcallguid(self, doc, params):
        own = self.own_calls().get(number_of(doc["id"]))
        if own is not None and not own.announced:
            own.announced = True
            # The answer goes out on the link's thread now; the console stores the GUID when it
            # arrives, a moment before the dialog that names it.
            self.later(0.3, self.sync_own, own)

    def on_joincalls(self, doc, params):
        first, second = number_of(doc["id"]), number_of(params[1] if len(params) > 1 else "")
        self.later(0.05, self.leg_state, first, LEG_JOINED)
        self.later(0.05, self.leg_state, second, LEG_JOINED)
        legs = [self.legs.get(first), self.legs.get(second)]
        local = next((leg for leg in legs if leg is not None and leg.local), None)
        remote = next((leg for leg in legs if leg is not None and not leg.local), None)
        if local is not None and remote is not None and local.own in self.own_calls():
            # The operator's telephone now talks with the party of the remote leg.
            own = self.own_calls()[local.own]
            own.user, own.name, own.incoming = remote.user, remote.name, remote.incoming
            remote.own = local.own
            self.later(0.1, self.sync_own, own)
        elif local is None and None not in legs:
            # Two far ends joined to each other (a consultative transfer completing): they talk
            # on without the operator.
            self.later(0.1, self.connect_parties, legs[0], legs[1])

    def connect_parties(self, first, second):
        """The watched telephones of two joined far ends now talk to each other: their dialogs
        name the new partner, the talk starts afresh, and the world ends the call like any other,
        on both telephones at once. The legs are the exchange's own from here on."""
        calls = {}
        for leg in (first, second):
            self.legs.pop(leg.id, None)
            if leg.watched is not None:
                ext, call_id = leg.watched
                if call_id in self.calls[ext]:
                    calls[leg.id] = (ext, call_id)
        for leg, other in ((first, second), (second, first)):
            if leg.id not in calls:
                continue
            ext, call_id = calls[leg.id]
            call = self.calls[ext][call_id]
            call.user, call.name, call.operator = other.user, other.name, False
            call.partner = calls.get(other.id)
            call.enter(CONFIRMED)
            self.notify_dialogs(ext, [self.dialog_entry(ext, call)])

    def on_unjoincalls(self, doc, params):
        second = number_of(params[1] if len(params) > 1 else "")
        self.later(0.05, self.leg_state, second, LEG_UNJOINED)
        self.later(0.05, self.leg_state, number_of(doc["id"]), LEG_UNJOINED)

    def on_closecall(self, doc, params):
        ident = number_of(doc["id"])
        self.later(0.05, self.leg_state, ident, LEG_CLOSED)
        leg = self.legs.pop(ident, None)
        if leg is None:
            # A call of the operator's telephone that the console never split.
            own = self.own_calls().get(ident)
            if own is not None:
                self.end_own(own)
                if own.state == CONFIRMED:
                    parties = (own.user, self.operator) if own.incoming else (self.operator, own.user)
                    self.call_record(*parties, 1, own.since, time.time() - own.since)
            return
        if leg.local:
            own = self.own_calls().get(leg.own)
            if own is not None:
                self.end_own(own)
        else:
            if leg.watched is not None:
                ext, call_id = leg.watched
                call = self.calls[ext].get(call_id)
                if call is not None:
                    self.end_call(ext, call)
            answered = 1 if leg.state in (LEG_CONFIRMED, LEG_JOINED, LEG_UNJOINED) else 3
            duration = time.time() - leg.start if answered == 1 else 0
            if leg.incoming:
                self.call_record(leg.user, self.operator, answered, leg.start, duration)
            else:
                self.call_record(self.operator, leg.user, answered, leg.start, duration)

    def on_transfercall(self, doc, params):
        ident = number_of(doc["id"])
        target = str(params[1]) if len(params) > 1 else ""
        self.later(0.2, self.leg_state, ident, LEG_TRYING)
        leg = self.legs.get(ident)
        if leg is None:
            return
        number = target.split(":", 1)[-1]
        if leg.local and number == PARK_CODE:
            self.later(0.6, self.park_held_call, leg)
        elif leg.local and number in self.parks:
            self.later(0.6, self.pick_up, leg, number)
        elif leg.local and not number.startswith(MONITOR_CODES):
            # Another service (voice mail, a feature code, a queue): the operator's telephone
            # is served for a moment and hangs up. A monitoring call stays until the console
            # ends it.
            self.later(4.0, self.end_service, leg)
        elif not leg.local:
            # A blind transfer: the party rings the target, which answers.
            self.legs.pop(ident, None)
            if leg.watched is not None:
                ext, call_id = leg.watched
                call = self.calls[ext].get(call_id)
                if call is not None:
                    call.user, call.name, call.operator = number, self.name_of(number), False
                    self.later(0.5, self.change_call, ext, call, EARLY, world=True)
            if self.types.get(number) == USER:
                call = Call(self.new_id(), leg.user, leg.name, EARLY)
                self.later(0.5, self.add_call, number, call, world=True)
                self.later(4.0, self.answer_call, number, call, world=True)

    def end_service(self, leg):
        self.legs.pop(leg.id, None)
        own = self.own_calls().get(leg.own)
        if own is not None:
            self.end_own(own)

    def on_redirectcall(self, doc, params):
        """An intercept: a call ringing at a watched extension rings the operator instead."""
        ident = number_of(doc["id"])
        for ext, calls in self.calls.items():
            call = calls.get(ident)
            if ext != self.operator and call is not None and call.state == EARLY:
                self.end_call(ext, call)
                own = Call(self.new_id(), call.user, call.name, EARLY, guid="", active=0,
                           operator=True)
                own.guid = guid_of(own.id)
                self.own_calls()[own.id] = own
                self.later(0.3, self.sync_own, own)
                self.later(2.5, self.answer_own, own)
                return

    def answer_own(self, own):
        if own.id in self.own_calls():
            for other in self.own_calls().values():
                if other.id != own.id and other.state == CONFIRMED:
                    other.held = True
            own.enter(CONFIRMED)
            self.sync_own(own)

    def on_holdcall(self, doc, params):
        hold = bool(params[1]) if len(params) > 1 else True
        leg = self.legs.get(number_of(doc["id"]))
        if leg is not None and leg.own in self.own_calls():
            self.own_calls()[leg.own].held = hold
        # Slow enough for the dialer's hold notice to be read before the park follows.
        self.later(0.8, self.send, CALL + "callheld", [doc["id"], hold, True])

    def on_parkcall(self, doc, params):
        ident = number_of(doc["id"])
        orbit = str(params[1]) if len(params) > 1 else ""
        leg = self.legs.get(ident)
        if leg is None or orbit not in self.parks:
            self.later(0.3, self.send, CALL + "callparked", [doc["id"], orbit, False])
            return
        self.later(1.2, self.send, CALL + "callparked", [doc["id"], orbit, True])
        self.later(1.6, self.park, leg, orbit)

    def park(self, leg, orbit):
        """The party of a held remote leg waits in the park orbit; its leg ends."""
        self.legs.pop(leg.id, None)
        self.leg_state(leg.id, LEG_CLOSED)
        if leg.watched is not None:
            ext, call_id = leg.watched
            call = self.calls[ext].get(call_id)
            if call is not None:
                call.user, call.name, call.operator = orbit, self.name_of(orbit), False
                self.change_call(ext, call, CONFIRMED)
        self.add_call(orbit, Call(self.new_id(), leg.user, leg.name, CONFIRMED))

    def park_held_call(self, service):
        """The park code dialled on the operator's telephone parks the call it holds."""
        own = self.own_calls().get(service.own)
        held = next((c for c in self.own_calls().values() if c.held and c.state == CONFIRMED), None)
        self.legs.pop(service.id, None)
        if own is not None:
            self.end_own(own)
        if held is None or not self.parks:
            return
        for leg in [leg for leg in self.legs.values() if leg.own == held.id]:
            if leg.local:
                self.legs.pop(leg.id, None)
                self.leg_state(leg.id, LEG_CLOSED)
            else:
                self.park(leg, self.parks[0])
        # A call the console never split has no legs: its party goes to the orbit directly.
        orbit = self.parks[0]
        if held.id in self.own_calls():
            if not any(c.user == held.user for c in self.calls[orbit].values()):
                self.add_call(orbit, Call(self.new_id(), held.user, held.name, CONFIRMED))
            self.end_own(held)

    def pick_up(self, service, orbit):
        """The operator's telephone, sent to the park orbit, takes the call that waits there and
        keeps talking on its own: the console then sees a call of the telephone itself."""
        self.legs.pop(service.id, None)
        own = self.own_calls().get(service.own)
        waiting = next(iter(self.calls[orbit].values()), None)
        if own is None:
            return
        if waiting is None:
            self.end_own(own)
            return
        self.end_call(orbit, waiting)
        own.user, own.name, own.incoming, own.held = waiting.user, waiting.name, True, False
        own.enter(CONFIRMED)
        self.sync_own(own)

    def on_playmessage(self, doc, params):
        if len(params) > 1 and params[1] == "callparked.wav":
            self.later(1.5, self.send, CALL + "messageplayed", [doc["id"]])

    def on_getcallslist(self, doc, params):
        entries = []
        for own in self.own_calls().values():
            # A call the console placed counts once its party is joined to the telephone.
            if own.state != CONFIRMED or not own.announced or own.user == self.operator:
                continue
            me, other = "pbx:" + self.operator, self.address(own.user)
            entries.append({"CallID": str(own.id),
                            "Caller": other if own.incoming else me,
                            "Callee": me if own.incoming else other,
                            "CallGUID": own.guid, "StartTime": str(int(own.since)),
                            "OnHold": 1 if own.held else 0})
        self.later(0.1, self.send, CALL + "callslistarrived", [doc["id"], "", entries])

    def on_splitcall(self, doc, params):
        """A call of the operator's telephone becomes two legs the console controls."""
        own = self.own_calls().get(number_of(doc["id"]))
        if own is None or any(leg.own == own.id for leg in self.legs.values()):
            self.later(0.1, self.send, CALL + "callissplit", [doc["id"], {}])
            return
        local = Leg(self.new_id(), True, own=own.id)
        remote = Leg(self.new_id(), False, own.user, own.name, own=own.id, incoming=own.incoming)
        local.state = remote.state = LEG_JOINED
        remote.start = own.since
        self.legs[local.id] = local
        self.legs[remote.id] = remote
        self.later(0.1, self.send, CALL + "callissplit",
                   [doc["id"], {"CallID1": str(local.id), "UserInfo1": "pbx:" + self.operator,
                                "CallID2": str(remote.id), "UserInfo2": self.address(own.user)}])

    def on_sendim(self, doc, params):
        """The recipient takes the message and writes back, once."""
        message = params[0] if params and isinstance(params[0], dict) else {}
        ext = str(message.get("To", "")).split(":")[-1].split("@")[0]
        self.later(0.3, self.send, CALL + "responseim", [doc["id"], True])
        if ext:
            body = str(message.get("MsgBody", ""))
            self.later(1.5, self.message, ext, "Got it: " + body[:200])

    def on_onlinestatusupdate(self, doc, params):
        if len(params) > 2:
            ext, status = str(params[1]), str(params[2])
            self.status[ext] = status
            self.later(0.2, self.notify_presence, ext)

    def on_updatecustomps(self, doc, params):
        if len(params) > 3:
            # The exchange tells every watcher of the extension, the console included.
            self.later(0.2, self.send, SYSTEM + "updatecustomps",
                       [str(self.new_id())] + [str(p) for p in params[1:4]])

    def on_deletevmlist(self, doc, params):
        if len(params) > 2:
            gone = {int(i) for i in str(params[2]).split(":") if i.strip().isdigit()}
            self.mailbox = [m for m in self.mailbox if m["MsgID"] not in gone]
            self.send_mailbox()

    # ---- the world's own changes --------------------------------------------------------------

    def leave_message(self, caller, when, state=0):
        self.mailbox.append({"MsgID": self.next_message, "Type": 1, "State": state,
                             "StartTime": int(when), "Duration": VOICE_MAIL_SECONDS,
                             "Size": len(VOICE_MAIL), "Owner": self.party(caller)})
        self.next_message += 1

    def answer_call(self, ext, call):
        if call.id in self.calls[ext] and call.state != CONFIRMED:
            self.change_call(ext, call, CONFIRMED)

    def step(self):
        """One tick of the exchange's own life, as far as the console watches it."""
        session = self.session
        watched = [e for e in session.dialogs if e != self.operator and self.types.get(e) == USER]
        roll = self.rng.random
        if watched and roll() < CHANCE["user_call"]:
            self.user_call(self.rng.choice(watched))
        users = [e for e in session.presence if e != self.operator]
        if users and roll() < CHANCE["presence"]:
            ext = self.rng.choice(users)
            self.status[ext] = self.rng.choice(self.weighted_statuses())
            self.notify_presence(ext)
        if roll() < CHANCE["queue"]:
            self.queue_change(self.rng.choice(self.queues))
        if roll() < CHANCE["voice_mail"]:
            # A caller the operator did not answer leaves a message.
            caller = self.rng.choice([n for n, _ in OUTSIDE] + watched)
            now = time.time()
            self.call_record(caller, self.operator, 1, now - 20, 20, "Started VMS")
            self.leave_message(caller, now)
            self.send_mailbox()
        if roll() < CHANCE["missed_call"]:
            # An outside caller gives up before the operator answers.
            self.call_record(self.rng.choice(OUTSIDE)[0], self.operator, 2, time.time() - 15, 0)
        if watched and roll() < CHANCE["message"]:
            self.message(self.rng.choice(watched), self.rng.choice(
                ["Are you free?", "Call me back please", "Lunch at one?", "Thanks!"]))

    def user_call(self, ext):
        """A watched user's telephone: a call comes in or goes out, is answered, or ends."""
        calls = [c for c in self.calls[ext].values() if not c.operator]
        busy = sum(1 for e in self.calls if e != self.operator
                   and self.types.get(e) == USER and self.calls[e])
        if not calls:
            if busy >= 6:
                return
            incoming = self.rng.random() < 0.7
            # Colleagues the console does not watch, so that no card shows one side of a call
            # whose other card knows nothing of it.
            busy = self.busy()
            peers = [e for e in self.extensions if self.types[e] == USER and e != ext
                     and e not in self.session.dialogs and e not in busy]
            candidates = [n for n, _ in self.free_callers()] + peers
            if not candidates:
                return
            user = self.rng.choice(candidates)
            # A call being dialled is not yet one of the extension's active calls.
            self.add_call(ext, Call(self.new_id(), user, self.name_of(user),
                                    EARLY if incoming else TRYING, incoming=incoming,
                                    active=1 if incoming else 0))
            return
        call = calls[0]
        if call.state != CONFIRMED:
            call.active = 1
            self.change_call(ext, call, CONFIRMED)
        elif time.time() - call.since > 6:
            self.end_call(ext, call)

    def busy(self):
        """Everyone in a call somewhere: a caller or a colleague is in one place at a time."""
        return {c.user for calls in self.calls.values() for c in calls.values()} | {
            ext for ext, calls in self.calls.items() if calls}

    def free_callers(self):
        busy = self.busy()
        return [c for c in OUTSIDE if c[0] not in busy]

    def queue_change(self, queue):
        """Callers join the queue and are taken by its agents, one at a time."""
        waiting = sorted(self.calls[queue].values(), key=lambda c: c.since)
        callers = self.free_callers()
        if callers and len(waiting) < 4 and (len(waiting) < 2 or self.rng.random() < 0.5):
            user, name = self.rng.choice(callers)
            self.add_call(queue, Call(self.new_id(), user, name, CONFIRMED))
        elif waiting:
            self.end_call(queue, waiting[0])

    # ---- the demo's thread --------------------------------------------------------------------

    def run(self):
        next_step = time.monotonic() + STEP_S
        while True:
            if self.close_asked.is_set():
                self.close_asked.clear()
                self.close_link()
            self.check_link()
            self.take_documents()
            self.run_due()
            now = time.monotonic()
            if now >= next_step:
                # After a stall (a busy machine) the world goes on from now rather than catching
                # up in a burst of changes.
                next_step = max(next_step, now) + STEP_S
                if self.session is not None and self.session.dialogs:
                    self.step()
            time.sleep(0.02)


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
                  "speeddial": "".join("%s,%s,%s\r\n" % row for row in SPEED_DIAL),
                  "presence": presence_file()}})
    exchange.start()
    demo = Demo(exchange, operator, random.Random(args.seed))
    signal.signal(signal.SIGUSR1, lambda *_: demo.close_asked.set())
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
