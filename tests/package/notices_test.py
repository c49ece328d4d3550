#!/usr/bin/env python3
"""packaging/notices.py on a small source tree: which libraries it lists, and
what it writes for each, in the copyright file and in the About rows."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

NOTICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "packaging", "notices.py")

MIT_TEXT = "Copyright (c) 2015-present Jason Miller\n\nPermission is hereby granted, free of charge.\n"
SQLCIPHER = """# A compiled-in library.
Name: SQLCipher
Version: 4.6.1
Files: core/third_party/sqlcipher/*
Copyright: 2008-2024 Zetetic LLC
License: BSD-3-clause
 Redistribution and use in source and binary forms are permitted.
 .
 THIS SOFTWARE IS PROVIDED BY ZETETIC LLC ''AS IS''.
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class Tree:
    """A source tree with a lock, node_modules and packaging/notices/."""

    def __init__(self, packages, vendored=None):
        self.dir = tempfile.TemporaryDirectory()
        root = self.root = self.dir.name
        write(os.path.join(root, "LICENSE"), "Copyright (c) 2026 The Kinloom developers\n\nPermission ...\n")
        lock = {"packages": {"": {"name": "kinloom-ui"}}}
        for name, entry, files in packages:
            lock["packages"]["node_modules/" + name] = entry
            for file, text in files.items():
                write(os.path.join(root, "ui", "node_modules", name, file), text)
        write(os.path.join(root, "ui", "package-lock.json"), json.dumps(lock))
        os.makedirs(os.path.join(root, "packaging", "notices"))
        for file, text in (vendored or {}).items():
            write(os.path.join(root, "packaging", "notices", file), text)

    def run(self, mode, *options):
        out = os.path.join(self.root, "out", mode)
        done = subprocess.run([sys.executable, NOTICES, mode, self.root, out, *options],
                              capture_output=True, text=True)
        text = open(out, encoding="utf-8").read() if done.returncode == 0 else None
        return done, text


class NoticesTest(unittest.TestCase):
    def tree(self, packages, vendored=None):
        tree = Tree(packages, vendored)
        self.addCleanup(tree.dir.cleanup)
        return tree

    def test_lists_runtime_packages_and_vendored_libraries_but_no_dev_package(self):
        tree = self.tree([
            ("preact", {"version": "10.29.8", "license": "MIT"},
             {"LICENSE": MIT_TEXT, "package.json": "{}"}),
            ("ical.js", {"version": "2.2.1", "license": "MPL-2.0"},
             {"package.json": json.dumps({"author": "Philipp Kewisch"})}),
            ("vite", {"version": "7.3.8", "license": "MIT", "dev": True}, {}),
            ("fsevents", {"version": "2.3.3", "license": "MIT", "devOptional": True}, {}),
        ], {"sqlcipher.dep5": SQLCIPHER, "README.md": "not a notice"})

        done, about = tree.run("about")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(about.splitlines()[1:], [
            '{"SQLCipher", "4.6.1", "BSD-3-clause"},',
            '{"ical.js", "2.2.1", "MPL-2.0"},',
            '{"preact", "10.29.8", "MIT"},',
        ])

        done, copyright_file = tree.run("copyright")
        self.assertEqual(done.returncode, 0, done.stderr)
        paragraphs = copyright_file.split("\n\n")
        self.assertTrue(paragraphs[0].startswith("Format: https://www.debian.org/doc/packaging-manuals/"))
        self.assertIn("Files: *\nCopyright: 2026 The Kinloom developers\nLicense: Expat\n", paragraphs[1])
        by_files = {line.split(": ", 1)[1]: p for p in paragraphs for line in p.splitlines()
                    if line.startswith("Files: ")}
        self.assertEqual(sorted(by_files), ["*", "core/third_party/sqlcipher/*", "ui/node_modules/ical.js/*",
                                            "ui/node_modules/preact/*"])
        # The vendored paragraph as written, less the two fields only the About dialog reads.
        sqlcipher = by_files["core/third_party/sqlcipher/*"]
        self.assertNotIn("Name:", sqlcipher)
        self.assertNotIn("Version:", sqlcipher)
        self.assertIn("Copyright: 2008-2024 Zetetic LLC\nLicense: BSD-3-clause\n"
                      " Redistribution and use in source and binary forms are permitted.\n .\n"
                      " THIS SOFTWARE IS PROVIDED BY ZETETIC LLC ''AS IS''.", sqlcipher)
        # An npm package: its holder from its licence, the whole licence as the notice.
        preact = by_files["ui/node_modules/preact/*"]
        self.assertIn("Copyright: 2015-present Jason Miller\nLicense: Expat\n"
                      " Copyright (c) 2015-present Jason Miller\n .\n"
                      " Permission is hereby granted, free of charge.", preact)
        # No licence file: the author is the holder, Debian's copy of the licence the text.
        ical = by_files["ui/node_modules/ical.js/*"]
        self.assertIn("Copyright: Philipp Kewisch and contributors\nLicense: MPL-2.0\n", ical)
        self.assertIn("/usr/share/common-licenses/MPL-2.0", ical)

    def test_a_build_without_the_document_lists_only_compiled_in_libraries(self):
        # No node_modules at all: nothing of them is read.
        tree = self.tree([("preact", {"version": "10.29.8", "license": "MIT"}, {})], {"sqlcipher.dep5": SQLCIPHER})
        done, about = tree.run("about", "--without-document")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(about.splitlines()[1:], ['{"SQLCipher", "4.6.1", "BSD-3-clause"},'])
        done, copyright_file = tree.run("copyright", "--without-document")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("Files: core/third_party/sqlcipher/*", copyright_file)
        self.assertNotIn("preact", copyright_file)

    def test_refuses_a_library_whose_notice_is_missing(self):
        cases = [
            ("a package without a licence in the lock",
             [("nameless", {"version": "1.0.0"}, {"LICENSE": MIT_TEXT})], {}, "about", "names no licence"),
            ("an MIT package without its licence file",
             [("bare", {"version": "1.0.0", "license": "MIT"}, {"package.json": "{}"})], {}, "copyright",
             "ships no licence file"),
            ("a vendored library without a version",
             [], {"lib.dep5": SQLCIPHER.replace("Version: 4.6.1\n", "")}, "about", "has no Version field"),
        ]
        for name, packages, vendored, mode, message in cases:
            with self.subTest(name):
                done, _ = self.tree(packages, vendored).run(mode)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)


if __name__ == "__main__":
    unittest.main()
