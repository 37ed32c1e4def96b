"""Documents of the exchange link, as the exchange writes and reads them.

Every document is written and read with the standard library's xmlrpc.client, so the console is
proven against a marshaller it does not share. On the link each document ends with CR LF CR LF.
"""

import base64
import hashlib
import os
import re
import time
import xmlrpc.client

TERMINATOR = b"\r\n\r\n"

CALL_PREFIX = "Services.CallProcessingService."
SYSTEM_PREFIX = "Services.SystemService."

# Verbs whose documents carry no id at all; the console matches their answers as id 0.
NO_ID_VERBS = {
    "authenticate",
    "sauthenticate",
    "getextension",
    "incomingcallhandling",
    "incomingimhandling",
    "notifycallestablishment",
}
# Verbs that carry a struct first and the id second.
ID_SECOND_VERBS = {
    "process",
    "calloriginated",
    "calloriginatedex",
    "imarrived",
    "sendim",
    "prslistarrived",
}

TIME_FORMAT = "%a %b %d %H:%M:%S %Y"

_DEFAULT_HEADER = os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "callcontrol", "ClientIdentity.h")


def verb_of(method):
    """The lower-case verb after the last dot of a wire name."""
    return method.rsplit(".", 1)[-1].lower() if method else ""


def method_matches(pattern, method):
    """A pattern matches a wire name when it equals it (ignoring case) or equals its verb."""
    if not pattern:
        return True
    if method is None:
        return False
    return pattern.lower() == method.lower() or ("." not in pattern and pattern.lower() == verb_of(method))


def read_client_identifier(header=_DEFAULT_HEADER):
    """The client identifier as the console's header defines it (one source of truth)."""
    with open(header, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r'kClientIdentifier\s*\[\s*\]\s*=\s*"((?:[^"\\]|\\.)*)"', text)
    if not m:
        raise ValueError("no kClientIdentifier in " + header)
    return m.group(1).encode("utf-8").decode("unicode_escape")


def signin_digest(user, password, time_text, client_id):
    """Lower-case hex MD5 over user, password, time text and client identifier, no separators."""
    h = hashlib.md5()
    for part in (user, password, time_text, client_id):
        h.update(part.encode("utf-8"))
    return h.hexdigest()


def time_text_valid(text):
    """True when the text has the sign-in time form (C locale day and month names)."""
    try:
        time.strptime(text, TIME_FORMAT)
        return True
    except ValueError:
        return False


def request_id(method, params):
    """The id text of a received request, or "" when its verb carries none."""
    verb = verb_of(method)
    if verb in NO_ID_VERBS:
        return ""
    pos = 1 if verb in ID_SECOND_VERBS else 0
    if len(params) > pos and isinstance(params[pos], str):
        return params[pos]
    return ""


# ---- JSON <-> XML-RPC values --------------------------------------------------------------
# JSON carries the values between the tests and the exchange: strings, ints, booleans, doubles,
# arrays and structs map directly; base64 and dateTime travel as {"$base64": ...} and
# {"$dateTime": ...}.


def from_json(value):
    if isinstance(value, dict):
        if set(value) == {"$base64"}:
            return xmlrpc.client.Binary(base64.b64decode(value["$base64"]))
        if set(value) == {"$dateTime"}:
            return xmlrpc.client.DateTime(value["$dateTime"])
        return {str(k): from_json(v) for k, v in value.items()}
    if isinstance(value, list):
        return [from_json(v) for v in value]
    return value


def to_json(value):
    if isinstance(value, xmlrpc.client.Binary):
        return {"$base64": base64.b64encode(value.data).decode("ascii")}
    if isinstance(value, xmlrpc.client.DateTime):
        return {"$dateTime": value.value}
    if isinstance(value, dict):
        return {k: to_json(v) for k, v in value.items()}
    if isinstance(value, (list, tuple)):
        return [to_json(v) for v in value]
    return value


# ---- writing ------------------------------------------------------------------------------


def _frame(text):
    return text.encode("utf-8") + TERMINATOR


def build_call(method, params):
    """A methodCall document with its terminator."""
    return _frame(xmlrpc.client.dumps(tuple(params), methodname=method))


def build_response(params):
    """A methodResponse document with any number of params and its terminator.

    xmlrpc.client only writes single-param responses itself; the exchange's answers carry the id
    and then their values, so the params are marshalled by xmlrpc.client and wrapped here.
    """
    body = xmlrpc.client.dumps(tuple(params))
    return _frame("<?xml version='1.0'?>\n<methodResponse>\n" + body + "</methodResponse>\n")


def build_fault(code, text):
    return _frame(xmlrpc.client.dumps(xmlrpc.client.Fault(int(code), text), methodresponse=True))


def build_document(spec, context=None):
    """Bytes of one document described by a JSON spec:

    {"method": name, "params": [...]}      a method call (a notification or request)
    {"response": [...]}                    a methodResponse with these params
    {"fault": [code, text]}                a fault answer
    {"raw": text} / {"raw_b64": b64}       the bytes as given, no terminator added
    Strings "$id" and "$pN" in params are replaced from the context (the request being answered).
    """
    if "raw" in spec:
        return spec["raw"].encode("utf-8")
    if "raw_b64" in spec:
        return base64.b64decode(spec["raw_b64"])
    if "fault" in spec:
        code, text = spec["fault"]
        return build_fault(code, text)
    if "response" in spec:
        return build_response([from_json(substitute(p, context)) for p in spec["response"]])
    return build_call(spec["method"], [from_json(substitute(p, context)) for p in spec.get("params", [])])


def substitute(value, context):
    """Replaces "$id" by the request's id and "$pN" by its N-th param (1-based). A string that is
    only the placeholder takes the param's own type; inside a longer string it becomes text."""
    if context is None:
        return value
    if isinstance(value, str):
        params = context.get("params", [])

        def lookup(name):
            if name == "id":
                return context.get("id", "")
            n = int(name[1:])
            return params[n - 1] if 0 < n <= len(params) else None

        whole = re.fullmatch(r"\$(id|p\d+)", value)
        if whole:
            found = lookup(whole.group(1))
            return value if found is None else found

        def text(m):
            found = lookup(m.group(1))
            return m.group(0) if found is None else str(found)

        return re.sub(r"\$(id|p\d+)", text, value)
    if isinstance(value, list):
        return [substitute(v, context) for v in value]
    if isinstance(value, dict):
        return {k: substitute(v, context) for k, v in value.items()}
    return value


# ---- reading ------------------------------------------------------------------------------


def parse_document(data):
    """Reads one document (without terminator) into a record for the tests.

    kind is "call", "response", "fault" or "unreadable"; params are JSON values.
    """
    record = {"kind": "unreadable", "method": None, "id": "", "params": []}
    try:
        params, method = xmlrpc.client.loads(data.decode("utf-8"))
    except xmlrpc.client.Fault as fault:
        record.update(kind="fault", fault_code=fault.faultCode, fault_string=fault.faultString)
        return record
    except Exception as error:  # any malformed text is recorded, never fatal
        record["error"] = "%s: %s" % (type(error).__name__, error)
        return record
    params = list(params)
    record["params"] = to_json(params)
    if method is None:
        record["kind"] = "response"
        if params and isinstance(params[0], str):
            record["id"] = params[0]
    else:
        record["kind"] = "call"
        record["method"] = method
        record["id"] = request_id(method, params)
    return record


class Framer:
    """Splits a byte stream at CR LF CR LF."""

    def __init__(self, limit=64 * 1024 * 1024):
        self.buffer = bytearray()
        self.limit = limit

    def feed(self, data):
        self.buffer += data
        if len(self.buffer) > self.limit and TERMINATOR not in self.buffer:
            raise ValueError("more than %d bytes without a document end" % self.limit)

    def next_document(self):
        """The next complete document (possibly empty), or None."""
        pos = self.buffer.find(TERMINATOR)
        if pos < 0:
            return None
        doc = bytes(self.buffer[:pos])
        del self.buffer[: pos + len(TERMINATOR)]
        return doc

    def take(self, n):
        """Up to n bytes already buffered (for a raw phase)."""
        data = bytes(self.buffer[:n])
        del self.buffer[:n]
        return data
