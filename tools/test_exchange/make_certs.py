#!/usr/bin/env python3
"""Makes the certificates of the TLS tests with the openssl command (argument vectors only).

Writes into the given folder:
  ca.pem, ca.key                the test authority the console is told to trust
  server.pem, server.key        signed by it, for localhost and 127.0.0.1
  wrongname.pem, wrongname.key  signed by it, for another name only (host check must refuse)
  rogue-ca.pem, rogue-ca.key    an authority nobody trusts
  untrusted.pem, untrusted.key  signed by the rogue authority, for localhost and 127.0.0.1
Keys are P-256 and unencrypted; they exist only for loopback tests.
"""

import os
import subprocess
import sys
import tempfile

EC = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]


def run(args):
    subprocess.run(["openssl"] + args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_ca(folder, name, subject):
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    run(["req", "-x509", *EC, "-keyout", key, "-out", cert, "-days", "3650", "-subj", subject,
         "-addext", "basicConstraints=critical,CA:TRUE",
         "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
    return cert, key


def make_leaf(folder, name, common_name, alt_names, ca_cert, ca_key):
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    with tempfile.TemporaryDirectory() as tmp:
        csr = os.path.join(tmp, "leaf.csr")
        ext = os.path.join(tmp, "leaf.ext")
        with open(ext, "w", encoding="ascii") as f:
            f.write("basicConstraints=CA:FALSE\n"
                    "keyUsage=critical,digitalSignature\n"
                    "extendedKeyUsage=serverAuth\n"
                    "subjectKeyIdentifier=hash\n"
                    "authorityKeyIdentifier=keyid\n"
                    "subjectAltName=" + ",".join(alt_names) + "\n")
        run(["req", "-new", *EC, "-keyout", key, "-out", csr, "-subj", "/CN=" + common_name])
        run(["x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-set_serial",
             str(int.from_bytes(os.urandom(8), "big")), "-days", "825", "-out", cert, "-extfile", ext])
    return cert, key


def make_all(folder):
    os.makedirs(folder, exist_ok=True)
    ca = make_ca(folder, "ca", "/CN=Halyx Test Exchange CA")
    make_leaf(folder, "server", "localhost", ["DNS:localhost", "IP:127.0.0.1"], *ca)
    make_leaf(folder, "wrongname", "wrong.example.invalid", ["DNS:wrong.example.invalid"], *ca)
    rogue = make_ca(folder, "rogue-ca", "/CN=Halyx Rogue CA")
    make_leaf(folder, "untrusted", "localhost", ["DNS:localhost", "IP:127.0.0.1"], *rogue)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_certs.py FOLDER\n")
        return 2
    try:
        make_all(argv[1])
    except subprocess.CalledProcessError as error:
        sys.stderr.write("openssl failed: %s\n%s" % (error.cmd, error.stderr.decode(errors="replace")))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
