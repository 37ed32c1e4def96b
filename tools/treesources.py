"""The C++ sources of a tree, for the build's checks that read them (tools/check-sizes.py,
tools/check-layout.py).

In a git work tree, the ones git knows (tracked, or new and not ignored), so a build folder or a
scratch file is never read; elsewhere (a tree the checks' own tests write) every file below it.
"""
import os
import subprocess


def tree_sources(root, extensions, skipped):
    """The files below `root` whose names end in one of `extensions`, relative to it, sorted,
    leaving out those under a top folder named in `skipped`."""
    listed = None
    try:
        top = subprocess.run(["git", "-C", root, "rev-parse", "--show-toplevel"],
                             capture_output=True, text=True, check=True).stdout.strip()
        if os.path.realpath(top) == os.path.realpath(root):
            listed = subprocess.run(
                ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                capture_output=True, text=True, check=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError):
        pass
    if listed is None:
        listed = []
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            listed += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(p for p in listed
                  if p.endswith(extensions) and p.split("/")[0] not in skipped
                  and os.path.isfile(os.path.join(root, p)))
