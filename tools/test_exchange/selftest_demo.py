"""The demo exchange gives the console's panes something to show: a mailbox with messages and
waiting counts the voice-mail pane keeps, call records the history pane accepts, and a speed-dial
file. A stand-in console signs in and subscribes as the console does."""

import json
import os
import socket
import subprocess
import sys
import time
import unittest

from selftest_exchange import CALL, Peer

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.join(HERE, "..", "demo_exchange.py")
# Long enough for a loaded machine; only a hang reaches it.
WAIT_S = 30


class DemoExchangeTest(unittest.TestCase):
    def setUp(self):
        self.proc = subprocess.Popen([sys.executable, "-B", DEMO, "--seed", "1"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(self.stop)
        hello = json.loads(self.proc.stdout.readline() or b"{}")
        self.assertTrue(hello.get("ready"))
        self.peer = Peer(socket.create_connection(("127.0.0.1", hello["port"]), timeout=WAIT_S))
        self.addCleanup(self.peer.sock.close)
        self.assertEqual(self.peer.sign_in("200", "secret")["params"], [True, "OK"])
        self.next_id = 100

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()

    def request(self, verb, *params):
        self.next_id += 1
        self.peer.send_call(CALL + verb, [str(self.next_id), *params])
        return str(self.next_id)

    def wait_call(self, verb):
        """The next notification of that verb, answers and other notifications passed over."""
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            doc = self.peer.read_document()
            if doc["kind"] == "call" and doc["method"] == CALL + verb:
                return doc
        self.fail("no %s arrived" % verb)

    def wait_answer(self, request_id):
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            doc = self.peer.read_document()
            if doc["kind"] == "response" and doc["id"] == request_id:
                return doc
        self.fail("no answer to %s" % request_id)

    def test_mailbox_call_records_and_speed_dial(self):
        mail = self.request("subscribe", 10, {"extension": "200"})
        records = self.request("subscribe", 2)

        # The mailbox from the start: every member the console reads, newest last.
        listed = self.wait_call("vmlistarrived")
        self.assertEqual(listed["params"][0], mail)
        messages = listed["params"][1]
        self.assertEqual(len(messages), 3)
        for message in messages:
            self.assertEqual(set(message), {"MsgID", "Type", "State", "StartTime", "Duration",
                                            "Size", "Owner"})
            self.assertEqual(message["Type"], 1)  # voice
        self.assertEqual([m["State"] for m in messages], [1, 0, 0])
        self.assertIn('"Bob Carter" 202@', messages[1]["Owner"])
        # Voice counts are type 0: other types would tell the console the mailbox is empty.
        counts = self.wait_call("mwilistarrived")["params"][1]
        self.assertEqual(counts, [{"Type": 0, "NewMsg": 2, "OldMsg": 1, "NewUrgentMsg": 0,
                                   "OldUrgentMsg": 0}])
        size = self.wait_answer(self.request("getvoicemailsize", "200", messages[0]["MsgID"]))
        self.assertEqual(size["params"][1], messages[0]["Size"])

        # The operator's call to 201 ends in a record of an answered call placed by the operator:
        # the operator as its own party text, the other party with its name.
        leg = self.request("createcall", "system", "tel:201", "Halyx Console", "200")
        self.wait_answer(leg)
        self.peer.send_call(CALL + "closecall", [leg])
        record = self.wait_call("cdrarrived")
        self.assertEqual(record["params"][0], records)
        self.assertEqual(record["params"][1], 1)
        fields = record["params"][2]
        self.assertEqual(fields["From"], '"Operator" 200')
        self.assertEqual(fields["To"], '"Ann Baker" 201@127.0.0.1')
        self.assertTrue(fields["Start Time"].isdigit())
        for member in ("Duration", "CallGUID", "Details"):
            self.assertIn(member, fields)

        # A deleted message leaves the next list.
        self.request("deletevmlist", "200", str(messages[0]["MsgID"]))
        after = self.wait_call("vmlistarrived")["params"][1]
        self.assertEqual([m["MsgID"] for m in after], [m["MsgID"] for m in messages[1:]])

        # The speed-dial file is there to download.
        self.assertGreater(self.wait_answer(self.request("getglobalsd"))["params"][1], 0)


if __name__ == "__main__":
    unittest.main()
