#!/usr/bin/env python3
"""Makes the certificates of the TLS tests with the openssl command (argument vectors only).

Writes into the given folder:
  ca.pem, ca.key                the test authority the console is told to trust
  server.pem, server.key        signed by it, for localhost and 127.0.0.1
  wrongname.pem, wrongname.key  signed by it, for another name only (host check must refuse)
  rogue-ca.pem, rogue-ca.key    an authority nobody trusts
  untrusted.pem, untrusted.key  signed by the rogue authority, for localhost and 127.0.0.1
  expired.pem, expired.key      signed by the test authority, valid only in 2020
  weakkey.pem, weakkey.key      signed by it, on a 768-bit RSA key (too small from level 1 up)
  weakdigest.pem, weakdigest.key  signed by it with SHA-1 (too weak from level 1 up)
Keys are P-256 unless said otherwise, and unencrypted; they exist only for loopback tests.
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


LEAF_EXTENSIONS = ("basicConstraints=CA:FALSE\n"
                   "keyUsage=critical,digitalSignature\n"
                   "extendedKeyUsage=serverAuth\n"
                   "subjectKeyIdentifier=hash\n"
                   "authorityKeyIdentifier=keyid\n")


def make_leaf(folder, name, common_name, alt_names, ca_cert, ca_key, new_key=EC, digest="sha256",
              period=None):
    """period: (start, end) as YYYYMMDDHHMMSSZ for a leaf valid outside today."""
    key, cert = os.path.join(folder, name + ".key"), os.path.join(folder, name + ".pem")
    with tempfile.TemporaryDirectory() as tmp:
        csr = os.path.join(tmp, "leaf.csr")
        ext = os.path.join(tmp, "leaf.ext")
        with open(ext, "w", encoding="ascii") as f:
            f.write(LEAF_EXTENSIONS + "subjectAltName=" + ",".join(alt_names) + "\n")
        run(["req", "-new", *new_key, "-keyout", key, "-out", csr, "-subj", "/CN=" + common_name])
        if period is None:
            run(["x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-set_serial",
                 str(int.from_bytes(os.urandom(8), "big")), "-days", "825", "-" + digest,
                 "-out", cert, "-extfile", ext])
        else:
            # Only "openssl ca" takes both dates; it wants a database and a policy of its own.
            config = os.path.join(tmp, "ca.cnf")
            with open(os.path.join(tmp, "index.txt"), "w", encoding="ascii"):
                pass
            with open(config, "w", encoding="ascii") as f:
                f.write("[ca]\ndefault_ca = here\n[here]\n"
                        "database = " + os.path.join(tmp, "index.txt") + "\n"
                        "new_certs_dir = " + tmp + "\n"
                        "serial = " + os.path.join(tmp, "serial") + "\n"
                        "policy = any\ndefault_md = " + digest + "\n"
                        "[any]\ncommonName = supplied\n")
            run(["ca", "-batch", "-notext", "-config", config, "-cert", ca_cert, "-keyfile", ca_key,
                 "-in", csr, "-out", cert, "-extfile", ext, "-startdate", period[0],
                 "-enddate", period[1], "-rand_serial"])
    return cert, key


def make_all(folder):
    os.makedirs(folder, exist_ok=True)
    ca = make_ca(folder, "ca", "/CN=Halyx Test Exchange CA")
    make_leaf(folder, "server", "localhost", ["DNS:localhost", "IP:127.0.0.1"], *ca)
    make_leaf(folder, "wrongname", "wrong.example.invalid", ["DNS:wrong.example.invalid"], *ca)
    local = ["DNS:localhost", "IP:127.0.0.1"]
    make_leaf(folder, "expired", "localhost", local, *ca, period=("20200101000000Z", "20201231000000Z"))
    make_leaf(folder, "weakkey", "localhost", local, *ca,
              new_key=["-newkey", "rsa:768", "-nodes"])
    make_leaf(folder, "weakdigest", "localhost", local, *ca, digest="sha1")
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
