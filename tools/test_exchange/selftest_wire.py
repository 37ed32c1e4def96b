import os
import tempfile
import unittest
import xmlrpc.client

import wire


class DocumentTest(unittest.TestCase):
    def test_response_carries_every_param_and_ends_with_an_empty_line(self):
        doc = wire.build_response(["4711", True, "OK"])
        self.assertTrue(doc.endswith(b"\r\n\r\n"))
        self.assertEqual(doc.count(b"\r\n\r\n"), 1)
        params, method = xmlrpc.client.loads(doc[:-4].decode())
        self.assertIsNone(method)
        self.assertEqual(params, ("4711", True, "OK"))

    def test_read_documents_name_kind_id_and_params(self):
        rows = [
            (wire.build_call("Services.CallProcessingService.closecall", ["42", 0]),
             "call", "42", ["42", 0]),
            (wire.build_call("Services.CallProcessingService.sendim", [{"a": 1}, "77"]),
             "call", "77", [{"a": 1}, "77"]),
            (wire.build_call("Services.CallProcessingService.sauthenticate", ["u", "t", "d"]),
             "call", "", ["u", "t", "d"]),
            (wire.build_response(["9"]), "response", "9", ["9"]),
        ]
        for doc, kind, ident, params in rows:
            with self.subTest(doc=doc[:80]):
                record = wire.parse_document(doc[:-4])
                self.assertEqual(record["kind"], kind)
                self.assertEqual(record["id"], ident)
                self.assertEqual(record["params"], params)

    def test_fault_and_garbage_are_recorded_not_raised(self):
        record = wire.parse_document(wire.build_fault(1, "Unknown XML RPC method")[:-4])
        self.assertEqual((record["kind"], record["fault_code"], record["fault_string"]),
                         ("fault", 1, "Unknown XML RPC method"))
        self.assertEqual(wire.parse_document(b"<methodCall><oops")["kind"], "unreadable")
        self.assertEqual(wire.parse_document(b"\xff\xfe")["kind"], "unreadable")

    def test_console_style_document_with_crlf_and_string_values_reads(self):
        text = ('<?xml version="1.0"?>\r\n<methodCall>\r\n'
                "<methodName>Services.CallProcessingService.getcallguid</methodName>\r\n"
                "<params>\r\n<param>\r\n<value><string>12</string></value>\r\n</param>\r\n"
                "</params>\r\n</methodCall>")
        record = wire.parse_document(text.encode())
        self.assertEqual((record["kind"], record["method"], record["id"]),
                         ("call", "Services.CallProcessingService.getcallguid", "12"))

    def test_json_values_round_trip_with_base64_and_datetime(self):
        value = [{"x": 1, "b": {"$base64": "AAEC"}}, {"$dateTime": "20240101T10:00:00"}, False, 2.5]
        doc = wire.build_call("m", wire.from_json(value))
        self.assertEqual(wire.parse_document(doc[:-4])["params"], value)

    def test_substitution_of_request_values(self):
        context = {"id": "5", "params": ["5", "ext", 3]}
        self.assertEqual(wire.substitute(["$id", "$p2", {"n": "$p3"}, "$p9", "c$p3-$id"], context),
                         ["5", "ext", {"n": 3}, "$p9", "c3-5"])


class FramerTest(unittest.TestCase):
    def test_documents_split_across_and_within_reads(self):
        stream = b"A\r\n\r\n\r\n\r\nBB\r\n\r\nC"
        for step in (1, 3, len(stream)):
            with self.subTest(step=step):
                framer = wire.Framer()
                docs = []
                for pos in range(0, len(stream), step):
                    framer.feed(stream[pos:pos + step])
                    while (doc := framer.next_document()) is not None:
                        docs.append(doc)
                self.assertEqual(docs, [b"A", b"", b"BB"])
                self.assertEqual(bytes(framer.buffer), b"C")

    def test_limit_without_terminator(self):
        framer = wire.Framer(limit=10)
        with self.assertRaises(ValueError):
            framer.feed(b"x" * 11)


class SigninTest(unittest.TestCase):
    def test_digest_is_md5_of_the_four_texts(self):
        self.assertEqual(wire.signin_digest("a", "b", "c", "d"), "e2fc714c4727ee9395f324cd2e7f331f")

    def test_client_identifier_comes_from_the_console_header(self):
        with tempfile.TemporaryDirectory() as tmp:
            header = os.path.join(tmp, "ClientIdentity.h")
            with open(header, "w") as f:
                f.write('#pragma once\ninline constexpr char kClientIdentifier[] = "Ab\\"c";\n')
            self.assertEqual(wire.read_client_identifier(header), 'Ab"c')
        self.assertTrue(wire.read_client_identifier())

    def test_time_text(self):
        self.assertTrue(wire.time_text_valid("Mon Jan 08 09:05:03 2024"))
        self.assertFalse(wire.time_text_valid("2024-01-08 09:05:03"))


if __name__ == "__main__":
    unittest.main()
