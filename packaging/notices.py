#!/usr/bin/env python3
"""The notices of every library bundled into the program, from one list.

The list is the document's runtime npm packages (ui/package-lock.json, the
entries not marked dev) plus one file per compiled-in library in
packaging/notices/ (see the README there). Two outputs read it:

  notices.py about ROOT OUT.inc        rows for the About dialog (name, version, licence)
  notices.py copyright ROOT OUT        the package's machine-readable copyright file

--without-document after them leaves the npm packages out, for a build that
packs the placeholder page instead of the document.

`about` needs only the lock; `copyright` also reads each package's licence
text from ui/node_modules, so it runs after `npm ci`.
"""
import json
import os
import re
import sys

# npm's SPDX names to the names Debian's copyright format uses.
DEP5_NAMES = {"MIT": "Expat", "ISC": "ISC", "MPL-2.0": "MPL-2.0", "Apache-2.0": "Apache-2.0",
              "BSD-2-Clause": "BSD-2-clause", "BSD-3-Clause": "BSD-3-clause", "0BSD": "0BSD"}
# Licences Debian ships in /usr/share/common-licenses: pointed at, not copied.
COMMON_LICENCES = {"MPL-2.0", "Apache-2.0"}
LICENCE_FILES = ("LICENSE", "LICENSE.md", "LICENSE.txt", "LICENCE", "license", "license.md", "COPYING")


class Library:
    def __init__(self, name, version, licence, files, copyright_holders, text):
        self.name, self.version, self.licence = name, version, licence
        self.files, self.copyright, self.text = files, copyright_holders, text


def npm_libraries(root, with_texts):
    lock = json.load(open(os.path.join(root, "ui", "package-lock.json"), encoding="utf-8"))
    libraries = []
    for path, entry in sorted(lock["packages"].items()):
        if not path.startswith("node_modules/") or entry.get("dev") or entry.get("devOptional"):
            continue
        name = path[len("node_modules/"):]
        licence = entry.get("license")
        if not licence:
            sys.exit("notices: %s names no licence in ui/package-lock.json" % name)
        holders, text = [], ""
        if with_texts:
            holders, text = npm_notice(os.path.join(root, "ui", path), name, licence)
        libraries.append(Library(name, entry["version"], licence, "ui/%s/*" % path, holders, text))
    return libraries


def npm_notice(folder, name, licence):
    text = ""
    for candidate in LICENCE_FILES:
        file = os.path.join(folder, candidate)
        if os.path.isfile(file):
            text = open(file, encoding="utf-8").read().strip()
            break
    if not text and licence not in COMMON_LICENCES:
        sys.exit("notices: %s ships no licence file (run npm ci in ui/)" % name)
    holders = [re.sub(r"^Copyright\s*(\(c\)|©)?\s*", "", line.strip(), flags=re.I)
               for line in text.splitlines() if re.match(r"\s*Copyright\s+(\(c\)|©|\d)", line, re.I)]
    if not holders:
        package = json.load(open(os.path.join(folder, "package.json"), encoding="utf-8"))
        author = package.get("author")
        if isinstance(author, dict):
            author = author.get("name")
        holders = ["%s and contributors" % (author or name)]
    return holders, text


def vendored_libraries(root):
    """packaging/notices/*.dep5: one copyright paragraph each, with Name and Version added."""
    folder = os.path.join(root, "packaging", "notices")
    libraries = []
    for file in sorted(os.listdir(folder)):
        if not file.endswith(".dep5"):
            continue
        fields = parse_paragraph(open(os.path.join(folder, file), encoding="utf-8").read(), file)
        licence_lines = fields["License"].split("\n")
        libraries.append(Library(fields["Name"], fields["Version"], licence_lines[0].strip(), fields["Files"],
                                 [line.strip() for line in fields["Copyright"].split("\n") if line.strip()],
                                 "\n".join(licence_lines[1:])))
    return libraries


def parse_paragraph(text, origin):
    fields, key = {}, None
    for line in text.splitlines():
        if line.startswith("#") or not line.strip():
            continue
        if line[0] in " \t":
            if key is None:
                sys.exit("notices: %s starts with a continuation line" % origin)
            fields[key] += "\n" + line[1:]
        else:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    for needed in ("Name", "Version", "Files", "Copyright", "License"):
        if needed not in fields:
            sys.exit("notices: %s has no %s field" % (origin, needed))
    return fields


def dep5_block(text):
    """Continuation lines of a field: one space in front, '.' for an empty line."""
    return "\n".join(" " + line.rstrip() if line.strip() else " ." for line in text.strip().splitlines())


def write_copyright(root, out, with_document):
    program = open(os.path.join(root, "LICENSE"), encoding="utf-8").read().strip()
    holder = next(line for line in program.splitlines() if line.startswith("Copyright"))
    parts = ["Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
             "Upstream-Name: Kinloom\n"
             "Source: https://kinloom.org/\n",
             "Files: *\nCopyright: %s\nLicense: Expat\n%s\n" % (
                 holder[len("Copyright"):].strip().removeprefix("(c)").strip(),
                 dep5_block(program.split("\n", 1)[1]))]
    npm = npm_libraries(root, True) if with_document else []
    for library in vendored_libraries(root) + npm:
        dep5 = DEP5_NAMES.get(library.licence, library.licence)
        paragraph = "Comment: %s %s, packed into the program\nFiles: %s\nCopyright: %s\nLicense: %s\n" % (
            library.name, library.version, library.files, "\n ".join(library.copyright), dep5)
        if library.licence in COMMON_LICENCES:
            paragraph += dep5_block("On Debian systems the full text of the %s licence is in "
                                    "/usr/share/common-licenses/%s." % (library.licence, library.licence)) + "\n"
        else:
            paragraph += dep5_block(library.text) + "\n"
        parts.append(paragraph)
    write_if_changed(out, "\n".join(parts))


def write_about(root, out, with_document):
    npm = npm_libraries(root, False) if with_document else []
    rows = ["{\"%s\", \"%s\", \"%s\"}," % (library.name, library.version, library.licence)
            for library in vendored_libraries(root) + npm]
    write_if_changed(out, "// Generated by packaging/notices.py: name, version, licence.\n" + "\n".join(rows) + "\n")


def write_if_changed(path, text):
    # An unchanged file keeps its time, so nothing rebuilds for a re-run.
    if os.path.exists(path) and open(path, encoding="utf-8").read() == text:
        return
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    with_document = "--without-document" not in arguments
    arguments = [a for a in arguments if a != "--without-document"]
    if len(arguments) != 3 or arguments[0] not in ("about", "copyright"):
        sys.exit("usage: notices.py about|copyright ROOT OUT [--without-document]")
    (write_about if arguments[0] == "about" else write_copyright)(arguments[1], arguments[2], with_document)
