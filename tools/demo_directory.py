#!/usr/bin/env python3
"""The demo's company directory: an OpenLDAP server on loopback (tools/dev.sh run).

    demo_directory.py [--port N]

Serves, anonymously and read-only on 127.0.0.1, the people of the demo exchange (each user's
extension as the office number, a mobile number for some) and a few dozen outside contacts (the
demo exchange's named outside callers among them), as a company directory keeps them: users and
contacts of the person category, the entries the console's directory search asks for. So a name
can be searched in the console's directory and contacts panes, and called.

Prints {"ready": true, "port": N, "base": "...", "folder": "..."} once the server answers; runs until killed
(SIGTERM or SIGINT) or until the program that started it ends, then stops the server and removes
its folder. The system's slapd service is not involved.
"""
import argparse
import ctypes
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import demo_exchange as demo  # noqa: E402

BASE = "dc=demo,dc=test"
# The person category and the user and contact classes the directory search looks for.
SCHEMA = os.path.join(HERE, "..", "tests", "directory", "data", "directory-test.schema")
# Outside people and firms beside the demo exchange's named outside callers.
CONTACTS = [("Alma", "Berg", "0611223344"), ("Bruno", "Costa", "0622334455"),
            ("Chloe", "Dumont", "0633445566"), ("Dario", "Esposito", "0644556677"),
            ("Elena", "Fischer", "0655667788"), ("Felix", "Graham", "0666778899"),
            ("Greta", "Hansen", "0677889900"), ("Hanna", "Ivanova", "0688990011"),
            ("Igor", "Jensen", "0699001122"), ("", "Plumber", "0204455667"),
            ("", "Travel agency", "0207788990")]
# Waits only a hang exceeds.
START_S = 20
ATTEMPTS = 5


def program(name):
    found = shutil.which(name) or shutil.which(name, path="/usr/sbin:/usr/bin")
    if not found:
        sys.exit("demo_directory: %s is not installed (apt-get install slapd)" % name)
    return found


def entry(kind, given, surname, numbers):
    """One person as LDIF: kind is "user" or "contact"; numbers maps attribute to number."""
    name = (given + " " + surname).strip()
    unit = "People" if kind == "user" else "Contacts"
    lines = ["dn: cn=%s,ou=%s,%s" % (name, unit, BASE), "objectClass: " + kind,
             "objectCategory: person", "cn: " + name, "sn: " + surname]
    if given:
        lines.append("givenName: " + given)
    lines += ["%s: %s" % (attribute, number) for attribute, number in numbers.items()]
    return "\n".join(lines) + "\n"


def people():
    """The directory's entries as LDIF."""
    parts = ["dn: %s\nobjectClass: dcObject\nobjectClass: organization\no: Demo\ndc: demo\n" % BASE]
    parts += ["dn: ou=%s,%s\nobjectClass: organizationalUnit\nou: %s\n" % (unit, BASE, unit)
              for unit in ("People", "Contacts")]
    for index, name in enumerate(demo.NAMES):
        if demo.TYPES.get(name, demo.USER) != demo.USER:
            continue
        given, surname = name.split(" ", 1)
        numbers = {"telephoneNumber": "%d" % (201 + index)}
        if index % 3 == 0:
            numbers["mobile"] = "07%08d" % (10000000 + 1234 * index)
        parts.append(entry("user", given, surname, numbers))
    for number, name in demo.OUTSIDE:
        if name:
            parts.append(entry("contact", "", name, {"telephoneNumber": number}))
    for given, surname, number in CONTACTS:
        parts.append(entry("contact", given, surname, {"telephoneNumber": number}))
    return "\n".join(parts)


def configuration(folder):
    return ("include /etc/ldap/schema/core.schema\n"
            "include /etc/ldap/schema/cosine.schema\n"
            "include /etc/ldap/schema/inetorgperson.schema\n"
            "include %s\n"
            "pidfile %s/slapd.pid\n"
            "modulepath /usr/lib/ldap\n"
            "moduleload back_mdb\n"
            "database mdb\n"
            "suffix \"%s\"\n"
            "directory %s/db\n"
            "maxsize 10485760\n"
            "access to * by * read\n") % (os.path.abspath(SCHEMA), folder, BASE, folder)


def die_with_parent():
    """Run in the server's process before it starts: the kernel ends it once this script has
    gone, however that went (a SIGKILL included), so that no server is left keeping its port."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def answers(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


class Directory:
    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="halyx-demo-directory-")
        self.server = None
        self.port = 0

    def start(self, port):
        conf = os.path.join(self.folder, "slapd.conf")
        os.mkdir(os.path.join(self.folder, "db"))
        with open(conf, "w") as out:
            out.write(configuration(self.folder))
        ldif = os.path.join(self.folder, "people.ldif")
        with open(ldif, "w") as out:
            out.write(people())
        loaded = subprocess.run([program("slapadd"), "-q", "-f", conf, "-l", ldif],
                                capture_output=True, text=True)
        if loaded.returncode != 0:
            raise RuntimeError("slapadd failed: " + loaded.stdout + loaded.stderr)
        # slapd binds its port itself: a free port found here may be taken before it does, and
        # then another is tried.
        for _ in range(ATTEMPTS):
            self.port = port or free_port()
            log = os.path.join(self.folder, "slapd.log")
            with open(log, "w") as out:
                # -d keeps slapd in the foreground, this process's child.
                self.server = subprocess.Popen(
                    [program("slapd"), "-f", conf, "-h", "ldap://127.0.0.1:%d/" % self.port,
                     "-d", "0"], stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                    preexec_fn=die_with_parent)
            deadline = time.monotonic() + START_S
            while time.monotonic() < deadline and self.server.poll() is None:
                if answers(self.port):
                    return
                time.sleep(0.05)
            self.stop_server()
            with open(log) as said:
                text = said.read()
            if port or "Address already in use" not in text:
                raise RuntimeError("slapd did not start: " + text)
        raise RuntimeError("slapd found no free port")

    def stop_server(self):
        if self.server is not None and self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        self.server = None

    def close(self):
        self.stop_server()
        shutil.rmtree(self.folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    # A SIGTERM ends the wait below like Ctrl+C, so the server is stopped on every way out.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    directory = Directory()
    try:
        directory.start(args.port)
        sys.stdout.write(json.dumps({"ready": True, "port": directory.port, "base": BASE,
                                     "folder": directory.folder}) + "\n")
        sys.stdout.flush()
        # Ends with the script that started it, however that ends: an orphaned server would
        # keep its port for nobody.
        parent = os.getppid()
        while os.getppid() == parent and directory.server.poll() is None:
            time.sleep(0.5)
    except KeyboardInterrupt:
        pass
    except RuntimeError as error:
        sys.stderr.write("demo_directory: %s\n" % error)
        sys.exit(1)
    finally:
        directory.close()


if __name__ == "__main__":
    main()
