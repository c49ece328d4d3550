#!/usr/bin/env python3
"""The metainfo's <releases> from packaging/changelog, the one history of versions.

  releases.py CHANGELOG VERSION OUT

Prints the newest release's date (the man pages carry it). Fails when the
newest entry is not VERSION (the version set in CMake), so the
program, the package and its metadata cannot name different versions.
"""
import email.utils
import html
import re
import sys

ENTRY = re.compile(r"^kinloom \(([^)-]+)(-[^)]*)?\) ")
SIGNATURE = re.compile(r"^ -- .*?  (.+)$")


def entries(path):
    version, changes = None, []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if m := ENTRY.match(line):
            version, changes = m.group(1), []
        elif m := SIGNATURE.match(line):
            date = email.utils.parsedate_to_datetime(m.group(1)).date().isoformat()
            yield version, date, changes
        elif line.startswith("  * "):
            changes.append(line[4:])
        elif line.startswith("    ") and changes:
            changes[-1] += " " + line.strip()


def main(changelog, version, out):
    releases = list(entries(changelog))
    if not releases or releases[0][0] != version:
        sys.exit("releases: the newest entry of %s is not version %s" % (changelog, version))
    xml = []
    for number, date, changes in releases:
        xml.append('    <release version="%s" date="%s">\n      <description>\n' % (number, date))
        xml += ["        <p>%s</p>\n" % html.escape(change, quote=False) for change in changes]
        xml.append("      </description>\n    </release>\n")
    text = "".join(xml)
    print(releases[0][1])
    try:
        if open(out, encoding="utf-8").read() == text:
            return
    except FileNotFoundError:
        pass
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: releases.py CHANGELOG VERSION OUT")
    main(*sys.argv[1:])
