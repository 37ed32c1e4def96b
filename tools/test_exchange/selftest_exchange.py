"""The test exchange driven the way the C++ tests drive it: a child process, its control channel,
and a small console stand-in on a loopback socket."""

import os
import shutil
import socket
import ssl
import tempfile
import time
import unittest
import xmlrpc.client

import make_certs
import wire
from client import ExchangeError, ExchangeProcess

CALL = "Services.CallProcessingService."
SYSTEM = "Services.SystemService."
USERS = {"alice": "secret"}


class Peer:
    """The console's side of one link, just enough to exercise the exchange."""

    def __init__(self, sock):
        self.sock = sock
        self.framer = wire.Framer()

    def send_call(self, method, params):
        self.sock.sendall(wire.build_call(method, params))

    def read_document(self):
        while (doc := self.framer.next_document()) is None:
            data = self.sock.recv(65536)
            if not data:
                raise EOFError("link closed")
            self.framer.feed(data)
        return wire.parse_document(doc)

    def raw_recv(self, n):
        data = self.framer.take(n)
        while len(data) < n:
            piece = self.sock.recv(n - len(data))
            if not piece:
                raise EOFError("link closed")
            data += piece
        return data

    def sign_in(self, user="alice", password="secret"):
        t = time.strftime(wire.TIME_FORMAT)
        digest = wire.signin_digest(user, password, t, wire.read_client_identifier())
        self.send_call(CALL + "sauthenticate", [user, t, digest])
        return self.read_document()

    def closed_by_peer(self, timeout=5):
        self.sock.settimeout(timeout)
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True


class ExchangeTestCase(unittest.TestCase):
    args = ()

    def setUp(self):
        self.exchange = ExchangeProcess(*self.args, scenario={"users": USERS})
        self.addCleanup(self.exchange.stop)

    def peer(self):
        sock = self.exchange.connect()
        self.addCleanup(sock.close)
        return Peer(sock)


class SigninTest(ExchangeTestCase):
    def test_each_signin_behaviour(self):
        rows = [
            # scenario signin, password, expected answer params or None, link closed, signed in
            ("check", "secret", [True, "OK"], False, True),
            ("check", "wrong", [False, "Invalid user name or password"], False, False),
            ("refuse", "secret", [False, "Invalid user name or password"], False, False),
            ("accept", "wrong", [True, "OK"], False, True),
            ("fault", "secret", "fault", False, False),
            ("silent", "secret", None, False, False),
            ("close", "secret", None, True, False),
        ]
        for signin, password, answer, closed, signed_in in rows:
            with self.subTest(signin=signin, password=password):
                self.exchange.command("configure", scenario={"signin": signin})
                peer = self.peer()
                since = self.exchange.command("documents", match={"kind": "-"})["count"]
                if answer is None:
                    t = time.strftime(wire.TIME_FORMAT)
                    peer.send_call(CALL + "sauthenticate", ["alice", t, "0" * 32])
                    if closed:
                        self.assertTrue(peer.closed_by_peer())
                    else:
                        peer.sock.settimeout(0.3)
                        with self.assertRaises(socket.timeout):
                            peer.read_document()
                else:
                    reply = peer.sign_in(password=password)
                    if answer == "fault":
                        self.assertEqual(reply["kind"], "fault")
                    else:
                        self.assertEqual((reply["kind"], reply["params"]), ("response", answer))
                record = self.exchange.wait_document(since=since, method="sauthenticate")
                self.assertEqual(record["signin"]["user"], "alice")
                link = self.exchange.wait_link("closed" if closed else "open", link=record["link"])
                self.assertEqual(link["signed_in"], signed_in)
                peer.sock.close()

    def test_digest_check_uses_the_time_text_sent(self):
        peer = self.peer()
        t = "Mon Jan 08 09:05:03 2024"
        peer.send_call(CALL + "sauthenticate",
                       ["alice", t, wire.signin_digest("alice", "secret", t, wire.read_client_identifier())])
        self.assertEqual(peer.read_document()["params"], [True, "OK"])
        verdict = self.exchange.wait_document(method="sauthenticate")["signin"]
        self.assertEqual(verdict, {"user": "alice", "known_user": True, "digest_ok": True, "time_ok": True})


class RequestTest(ExchangeTestCase):
    def test_requests_are_answered_with_their_id_unless_a_rule_says_otherwise(self):
        self.exchange.command("configure", scenario={"rules": [
            {"method": "closecall", "action": "fault", "code": 5, "text": "no such call", "times": 1},
            {"method": CALL + "getcallguid", "action": "answer", "values": ["guid-$p1"],
             "then": [{"method": CALL + "callstatechanged", "params": ["$id", 3, 0]}]},
            {"method": "holdcall", "action": "silent"},
        ]})
        peer = self.peer()
        peer.sign_in()
        peer.send_call(CALL + "closecall", ["11", 0])
        self.assertEqual(peer.read_document()["fault_code"], 5)
        peer.send_call(CALL + "closecall", ["12", 0])  # the fault rule was used up
        self.assertEqual(peer.read_document()["params"], ["12"])
        peer.send_call(CALL + "holdcall", ["13", True])
        peer.send_call(CALL + "getcallguid", ["14"])
        self.assertEqual(peer.read_document()["params"], ["14", "guid-14"])
        note = peer.read_document()
        self.assertEqual((note["method"], note["params"]), (CALL + "callstatechanged", ["14", 3, 0]))
        peer.send_call(CALL + "incomingimhandling", ["200", True])
        self.assertEqual(peer.read_document()["params"], ["0"])
        held = self.exchange.wait_document(method="holdcall")
        self.assertEqual((held["id"], held["rule"]), ("13", "silent"))

    def test_answers_and_faults_from_the_console_are_recorded(self):
        peer = self.peer()
        peer.sign_in()
        peer.sock.sendall(wire.build_response(["77"]) + wire.build_fault(1, "Unknown XML RPC method")
                          + b"<garbage\r\n\r\n")
        self.assertEqual(self.exchange.wait_document(kind="response")["id"], "77")
        self.assertEqual(self.exchange.wait_document(kind="fault")["fault_string"], "Unknown XML RPC method")
        self.assertIn("raw_b64", self.exchange.wait_document(kind="unreadable"))


class NotifyTest(ExchangeTestCase):
    def test_notification_byte_by_byte_and_many_in_one_write(self):
        peer = self.peer()
        peer.sign_in()
        reply = self.exchange.command("notify", method=CALL + "messageplayed", params=["1"], chunk=1, delay_ms=1)
        self.assertGreater(reply["bytes"], 100)
        self.assertEqual(peer.read_document()["params"], ["1"])
        docs = [{"method": CALL + "dtmfinjected", "params": [str(n)]} for n in range(20)]
        docs.append({"raw": "<not xml>\r\n\r\n"})
        docs.append({"filler": 10, "byte": "Z"})
        self.exchange.command("send", documents=docs)
        self.assertEqual([peer.read_document()["id"] for _ in range(20)], [str(n) for n in range(20)])
        self.assertEqual(peer.read_document()["kind"], "unreadable")
        self.assertEqual(peer.raw_recv(10), b"Z" * 10)

    def test_a_notice_goes_on_the_link_that_subscribed_not_a_newer_transfer_link(self):
        console = self.peer()
        console.sock.settimeout(10)
        console.sign_in()
        console.send_call(CALL + "subscribe", ["1", 6, ""])
        console.read_document()
        transfer = self.peer()
        transfer.sign_in()
        self.exchange.wait_link("signed_in", link=2)
        self.exchange.command("notify", method=CALL + "messageplayed", params=["7"])
        self.assertEqual(console.read_document()["params"], ["7"])
        # With no subscribed link left, the newest open link takes it.
        console.sock.close()
        self.exchange.wait_link("closed", link=1)
        self.exchange.command("notify", method=CALL + "messageplayed", params=["8"])
        self.assertEqual(transfer.read_document()["params"], ["8"])

    def test_link_commands_fail_cleanly_without_a_link(self):
        with self.assertRaises(ExchangeError):
            self.exchange.command("notify", method=CALL + "messageplayed", params=["1"])
        with self.assertRaises(ExchangeError):
            self.exchange.command("nonsense")
        with self.assertRaisesRegex(ExchangeError, "Timeout"):
            self.exchange.wait_document(timeout_ms=50, method="never")

    def test_close_stall_and_resume(self):
        peer = self.peer()
        peer.sign_in()
        link = self.exchange.wait_link("signed_in")["link"]
        self.exchange.command("stall", link=link)
        peer.send_call(CALL + "closecall", ["1", 0])
        peer.sock.settimeout(0.3)
        with self.assertRaises(socket.timeout):
            peer.read_document()
        self.exchange.command("resume", link=link)
        peer.sock.settimeout(5)
        self.assertEqual(peer.read_document()["params"], ["1"])
        self.exchange.command("close", link=link)
        self.assertTrue(peer.closed_by_peer())
        self.assertEqual(self.exchange.wait_link("closed", link=link)["closed_by"], "exchange")

    def test_console_close_is_seen_also_while_stalled(self):
        self.exchange.command("configure", scenario={"rules": [{"method": "closecall", "action": "stall"}]})
        peer = self.peer()
        peer.sign_in()
        peer.send_call(CALL + "closecall", ["1", 0])
        self.exchange.wait_document(method="closecall")
        peer.sock.close()
        self.assertEqual(self.exchange.wait_link("closed")["closed_by"], "peer")


class FilePhaseTest(ExchangeTestCase):
    def upload(self, peer, data, request_id="900"):
        peer.send_call(SYSTEM + "beginfiletransfer", [request_id, "200", "ring.wav", len(data)])
        start = peer.raw_recv(2)
        acks = 0
        if start == b"OK":
            for pos in range(0, len(data), 1024):
                peer.sock.sendall(data[pos:pos + 1024])
                if peer.raw_recv(2) == b"OK":
                    acks += 1
        return start, acks, peer.read_document()

    def download(self, peer, method, params, size, split_acks=False):
        peer.send_call(method, params)
        self.assertEqual(peer.raw_recv(2), b"OK")
        peer.sock.sendall(b"READY")
        data = b""
        while len(data) < size:
            want = min(size - len(data), 1024)
            got = peer.raw_recv(want)
            data += got
            peer.sock.sendall(b"OKOK" if split_acks else b"OK")  # as if each block came in two reads
        return data, peer.read_document()

    def test_upload_in_blocks(self):
        peer = self.peer()
        peer.sign_in()
        data = bytes(range(256)) * 9 + b"x" * 196  # 2,500 bytes
        start, acks, answer = self.upload(peer, data)
        self.assertEqual((start, acks, answer["params"]), (b"OK", 3, ["900", True]))
        record = self.exchange.wait_document(kind="upload")
        self.assertEqual((record["name"], record["size"], record["blocks"], record["complete"]),
                         ("ring.wav", 2500, 3, True))
        self.assertEqual(wire.from_json({"$base64": record["data_b64"]}).data, data)
        self.assertEqual(self.upload(peer, b"", "901")[1:], (0, wire.parse_document(
            wire.build_response(["901", True])[:-4])))

    def test_upload_refused_at_start(self):
        self.exchange.command("configure", scenario={"upload": {"start": "NO"}})
        peer = self.peer()
        peer.sign_in()
        start, acks, answer = self.upload(peer, b"abc")
        self.assertEqual((start, acks, answer["params"]), (b"NO", 0, ["900", False]))

    def test_downloads_of_each_kind_then_the_link_goes_on(self):
        self.exchange.command("configure", scenario={
            "files": {"voicemail": {"size": 2500}, "speeddial": "1,Bob,200\n", "presence": ""},
            "download": {"piece": 300}})
        peer = self.peer()
        peer.sign_in()
        peer.send_call(CALL + "getvoicemailsize", ["1", "200", 7])
        self.assertEqual(peer.read_document()["params"], ["1", 2500])
        data, answer = self.download(peer, CALL + "transfervoicemail", ["2", "200", 7, 2500], 2500, split_acks=True)
        self.assertEqual(data, bytes(i % 251 for i in range(2500)))
        self.assertEqual(answer["params"], ["2", True])
        peer.send_call(SYSTEM + "getglobalsd", ["3"])
        self.assertEqual(peer.read_document()["params"], ["3", 10])
        data, answer = self.download(peer, SYSTEM + "transferglobalsd", ["4", False, 10], 10)
        self.assertEqual((data, answer["params"]), (b"1,Bob,200\n", ["4", True]))
        peer.send_call(SYSTEM + "getprslist", ["5"])
        self.assertEqual(peer.read_document()["params"], ["5", 0])
        record = self.exchange.wait_document(kind="download", id="2")
        self.assertEqual((record["sent"], record["complete"], record["ready"]), (2500, True, "READY"))
        # the stray acknowledgements did not spoil the request that followed them
        self.assertEqual(self.exchange.wait_document(method="getprslist")["kind"], "call")
        self.assertEqual(self.exchange.command("documents", match={"kind": "unreadable"})["documents"], [])

    def test_download_stalls_where_told(self):
        self.exchange.command("configure", scenario={"files": {"presence": {"size": 3000}},
                                                     "download": {"stall_after_bytes": 1500}})
        peer = self.peer()
        peer.sign_in()
        peer.send_call(SYSTEM + "xferprslist", ["6", 3000])
        self.assertEqual(peer.raw_recv(2), b"OK")
        peer.sock.sendall(b"READY")
        self.assertEqual(len(peer.raw_recv(1024)), 1024)
        peer.sock.sendall(b"OK")
        self.assertEqual(len(peer.raw_recv(476)), 476)
        peer.sock.settimeout(0.3)
        with self.assertRaises(socket.timeout):
            peer.raw_recv(1)
        record = self.exchange.wait_document(kind="download")
        self.assertEqual((record["sent"], record["stalled"], record["complete"]), (1500, True, False))

    def test_download_shorter_than_announced_then_other_traffic(self):
        self.exchange.command("configure", scenario={
            "files": {"presence": {"text": "0123456789", "announce": 1000000}},
            "download": {"stall_after_bytes": 10}})
        peer = self.peer()
        peer.sign_in()
        peer.send_call(SYSTEM + "getprslist", ["5"])
        self.assertEqual(peer.read_document()["params"], ["5", 1000000])
        peer.send_call(SYSTEM + "xferprslist", ["6", 1000000])
        self.assertEqual(peer.raw_recv(2), b"OK")
        peer.sock.sendall(b"READY")
        self.assertEqual(peer.raw_recv(10), b"0123456789")
        record = self.exchange.wait_document(kind="download")
        self.assertEqual((record["sent"], record["stalled"], record["complete"]), (10, True, False))
        # stalled, the link still sends what a test gives it
        self.exchange.command("send", documents=[{"response": ["6", True]}])
        self.assertEqual(peer.read_document()["params"], ["6", True])

class TlsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.certs = tempfile.mkdtemp(prefix="halyx-certs-")
        make_certs.make_all(cls.certs)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.certs)

    def start(self, name):
        exchange = ExchangeProcess("--tls-cert", os.path.join(self.certs, name + ".pem"),
                                   "--tls-key", os.path.join(self.certs, name + ".key"),
                                   scenario={"users": USERS})
        self.addCleanup(exchange.stop)
        return exchange

    def client_context(self):
        ctx = ssl.create_default_context(cafile=os.path.join(self.certs, "ca.pem"))
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        return ctx

    def test_trusted_certificate_signs_in_and_raw_phase_bypasses_tls(self):
        exchange = self.start("server")
        sock = self.client_context().wrap_socket(exchange.connect(), server_hostname="127.0.0.1")
        self.addCleanup(sock.close)
        peer = Peer(sock)
        self.assertEqual(peer.sign_in()["params"], [True, "OK"])
        self.assertTrue(exchange.wait_link("signed_in")["tls"])
        # the upload's signals and bytes travel on the TCP connection under the TLS layer
        raw = socket.socket(fileno=os.dup(sock.fileno()))
        raw.settimeout(5)
        self.addCleanup(raw.close)
        peer.send_call(SYSTEM + "beginfiletransfer", ["9", "200", "a.wav", 3])
        self.assertEqual(raw.recv(32), b"OK")
        raw.sendall(b"abc")
        self.assertEqual(raw.recv(32), b"OK")
        self.assertEqual(peer.read_document()["params"], ["9", True])

    def test_clients_refuse_wrong_name_and_untrusted_certificates(self):
        for name in ("wrongname", "untrusted"):
            with self.subTest(name=name):
                exchange = self.start(name)
                with self.assertRaises(ssl.SSLCertVerificationError):
                    self.client_context().wrap_socket(exchange.connect(), server_hostname="127.0.0.1")
                event = exchange.wait_document(kind="event", event="tls_failed")
                self.assertEqual(event["link"], 1)


class LifetimeTest(unittest.TestCase):
    def test_exchange_ends_with_its_control_channel(self):
        exchange = ExchangeProcess()
        sock = exchange.connect()
        peer = Peer(sock)
        exchange.wait_link("open")
        exchange.proc.stdin.close()
        self.assertEqual(exchange.proc.wait(timeout=10), 0)
        self.assertTrue(peer.closed_by_peer())
        sock.close()
        exchange.proc.stdout.close()


if __name__ == "__main__":
    unittest.main()
