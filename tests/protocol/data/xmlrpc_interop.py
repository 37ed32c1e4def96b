"""The other side of the interoperability test, on Python's standard XML-RPC module.

  dump DIR    writes documents made by xmlrpc.client.dumps (each ended by CR LF CR LF) and the
              canonical text of their values
  load FILE   prints the canonical text of what xmlrpc.client.loads reads from each file
"""
import base64
import os
import sys
import xmlrpc.client as xc

END = b"\r\n\r\n"


def canon(v):
    if isinstance(v, bool):
        return "b:%d" % v
    if isinstance(v, int):
        return "i:%d" % v
    if isinstance(v, float):
        return "d:%.17g" % v
    if isinstance(v, str):
        return "s:" + v.encode("utf-8").hex()
    if isinstance(v, xc.DateTime):
        return "t:" + v.value
    if isinstance(v, xc.Binary):
        return "6:" + base64.b64encode(v.data).decode("ascii")
    if isinstance(v, (list, tuple)):
        return "[" + ",".join(canon(x) for x in v) + "]"
    if isinstance(v, dict):
        return "{" + ",".join(k + "=" + canon(x) for k, x in v.items()) + "}"
    raise TypeError(type(v))


VALUES = (
    "4711", 5, -7, True, False, 2.5, -0.125, 1e6,
    "a<b&c>d \"q\" 'x'", "l1\r\nl2\r\n\r\nl3", "caf\u00e9 \u20ac", "", " ", "tab\there",
    xc.DateTime("20240101T10:00:00"), xc.Binary(b"hi there, binary \x00\xff"),
    [1, "x", [2, []], {}], {"n": 1, "s": "t<", "a": [True], "deep": {"x": -1.5}},
    2**31 - 1, -2**31,
)


def dump(outdir):
    def write(name, text, expected=None):
        with open(os.path.join(outdir, name + ".xml"), "wb") as f:
            f.write(text.encode("utf-8") + END)
        if expected is not None:
            with open(os.path.join(outdir, name + ".expected"), "w") as f:
                f.write(expected)

    write("closecall", xc.dumps(("12", 4), "Services.CallProcessingService.closecall"))
    write("closecall_id_only", xc.dumps(("99",), "Services.CallProcessingService.closecall"))
    # An answer holds one parameter: the values travel as one array.
    write("answer_values", xc.dumps((list(VALUES),), methodresponse=True), canon([list(VALUES)]))
    write("fault", xc.dumps(xc.Fault(3, "busy <now> & \"later\"")))


def load(files):
    for name in files:
        with open(name, "rb") as f:
            data = f.read()
        try:
            params, method = xc.loads(data)
            print((method or "") + " " + canon(params))
        except xc.Fault as fault:
            print("FAULT %d %s" % (fault.faultCode, fault.faultString.encode("utf-8").hex()))
        except Exception as error:  # noqa: BLE001 - report any refusal as a line
            print("ERROR " + type(error).__name__)


if __name__ == "__main__":
    if sys.argv[1] == "dump":
        dump(sys.argv[2])
    else:
        load(sys.argv[2:])
