#!/usr/bin/env python3
"""Fails when a binary of the build that links WebKitGTK exports a sqlite3_
or sqlcipher_ symbol: WebKitGTK's own libsqlite3 would bind to the program's
SQLCipher copy instead, and crash. Usage: check_exports.py BUILD_DIR"""

import os
import re
import subprocess
import sys

EXPORTED = re.compile(r"^(sqlite3|sqlcipher)_")


def is_elf(path):
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF"
    except OSError:
        return False


def links_webkit(path):
    dynamic = subprocess.run(["readelf", "-d", path], capture_output=True, text=True).stdout
    return "libwebkit2gtk" in dynamic


def exported(path):
    out = subprocess.run(["nm", "-D", "--defined-only", "--format=posix", path], capture_output=True, text=True)
    names = [line.split(" ", 1)[0] for line in out.stdout.splitlines() if line]
    return [n for n in names if EXPORTED.match(n)]


def main(build):
    checked, faults = [], []
    for root, dirs, files in os.walk(build):
        dirs[:] = [d for d in dirs if d not in ("node_modules", "CMakeFiles", "ui-dist")]
        for name in files:
            path = os.path.join(root, name)
            if not os.access(path, os.X_OK) and not name.endswith(".so"):
                continue
            if not is_elf(path) or not links_webkit(path):
                continue
            checked.append(path)
            found = exported(path)
            if found:
                faults.append("%s exports %d: %s" % (path, len(found), ", ".join(found[:5])))
    for path in checked:
        print("checked", os.path.relpath(path, build))
    if faults:
        print("\n".join(faults))
        return 1
    if not any(os.path.basename(p) == "kinloom" for p in checked):
        print("the program itself (kinloom) was not found in", build)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
