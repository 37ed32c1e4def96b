"""Runs one of the build's checks on a small tree of sources that a test writes."""
import os
import subprocess
import sys
import tempfile

# Only a hang reaches it.
RUN_BOUND_S = 60


def run_on_tree(check, files):
    """The finished run of the script `check` on a fresh tree of `files` ({path: text})."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as stream:
                stream.write(text)
        return subprocess.run([sys.executable, check, root], capture_output=True, text=True,
                              timeout=RUN_BOUND_S)
