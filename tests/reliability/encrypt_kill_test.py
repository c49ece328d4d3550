"""SIGKILL at random moments during the first unlock of a store from before
encryption (its automatic backup, the encrypted copy, the checks, the key
file, the rename): afterwards either the plain store remains, whole and
unlocking with the same password, or the encrypted one with its key file;
the next unlock finishes the work with every contact there.
Rounds: KINLOOM_ENCRYPT_KILL_ROUNDS (default 20)."""

import json
import os
import random
import shutil
import sqlite3
import time
import unittest

import keyed_store
from runner import PASSWORD, Runner, StoreCase

ROUNDS = int(os.environ.get("KINLOOM_ENCRYPT_KILL_ROUNDS", "20"))
CONTACTS = int(os.environ.get("KINLOOM_ENCRYPT_KILL_CONTACTS", "4000"))
SEED = int(os.environ.get("KINLOOM_CRASH_SEED", "7"))
PLAIN_HEADER = b"SQLite format 3\0"


def is_plain(store):
    with open(store, "rb") as f:
        return f.read(16) == PLAIN_HEADER


def names(store):
    if is_plain(store):
        conn = sqlite3.connect(store)
        try:
            check = [r[0] for r in conn.execute("PRAGMA integrity_check")]
            vault = conn.execute("SELECT COUNT(*) FROM master_key").fetchone()[0]
            found = [r[0] for r in conn.execute("SELECT name FROM contacts ORDER BY name")]
        finally:
            conn.close()
        return check, vault, found
    conn = keyed_store.connect(store, PASSWORD)
    try:
        check = [r[0] for r in conn.execute("PRAGMA integrity_check")]
        found = [r[0] for r in conn.execute("SELECT name FROM contacts ORDER BY name")]
    finally:
        conn.close()
    return check, 0, found


class EncryptKillTest(StoreCase):
    def make_plain_notebook(self, folder):
        """A notebook as the version before encryption left it: plain SQLite,
        the vault in its master_key row, no key file."""
        os.mkdir(folder)
        store = os.path.join(folder, "kinloom.db")
        runner = Runner(store)
        self.assertEqual(runner.ok("setup_master_password", password=PASSWORD), None)
        self.assertEqual(runner.close(), 0)
        with open(os.path.join(folder, "kinloom.key"), encoding="utf-8") as f:
            vault = json.load(f)
        conn = keyed_store.connect(store, PASSWORD)
        with conn:
            conn.executemany(
                "INSERT INTO contacts (id, name, notes, created_at, updated_at) VALUES (?, ?, ?, 't', 't')",
                (("c%d" % i, "联系人%05d" % i, "备注" * 30) for i in range(CONTACTS)),
            )
        plain = os.path.join(folder, "plain.db")
        version = conn.execute("PRAGMA user_version").fetchone()[0]
        for sql in (
            "ATTACH DATABASE '%s' AS plain KEY ''" % plain,
            "SELECT sqlcipher_export('plain')",
            "PRAGMA plain.user_version = %d" % version,
            "PRAGMA plain.application_id = 1265527917",
            "PRAGMA plain.journal_mode = WAL",
        ):
            conn.execute(sql)
        conn.execute(
            "INSERT INTO plain.master_key VALUES (1, ?, ?, ?)",
            (vault["salt"], vault["verifier"], vault["encrypted_data_key"]),
        )
        conn.execute("DETACH DATABASE plain")
        conn.close()
        for name in os.listdir(folder):
            if name != "plain.db":
                os.remove(os.path.join(folder, name))
        os.replace(plain, store)
        self.assertTrue(is_plain(store))
        return store

    def copy(self, template, name):
        folder = os.path.join(self.dir, name)
        shutil.copytree(os.path.dirname(template), folder)
        return os.path.join(folder, "kinloom.db")

    def unlock(self, store):
        runner = Runner(store)
        self.assertEqual(runner.ok("unlock", password=PASSWORD), None)
        return runner

    def test_a_killed_first_unlock_leaves_the_plain_store_or_the_encrypted_one(self):
        template = self.make_plain_notebook(os.path.join(self.dir, "template"))
        expected = names(template)[2]
        self.assertEqual(len(expected), CONTACTS)

        store = self.copy(template, "timing")
        started = time.monotonic()
        runner = self.unlock(store)
        duration = time.monotonic() - started
        self.assertEqual(runner.ok("take_read_notice"), "笔记本已加密保存")
        self.assertEqual(runner.close(), 0)
        self.assertFalse(is_plain(store))

        rng = random.Random(SEED)
        outcomes = {"plain": 0, "encrypted": 0}
        for round_ in range(ROUNDS):
            store = self.copy(template, "round%d" % round_)
            folder = os.path.dirname(store)
            runner = Runner(store)
            runner.send("unlock", password=PASSWORD)
            # Every other round past the password's checks, into the copying itself.
            time.sleep(rng.uniform(0 if round_ % 2 == 0 else duration * 0.6, duration * 1.2))
            runner.kill()
            runner.release()

            plain = is_plain(store)
            check, vault, found = names(store)
            self.assertEqual(check, ["ok"], "round %d" % round_)
            self.assertEqual(found, expected, "round %d" % round_)
            if plain:
                self.assertEqual(vault, 1, "round %d: the plain store keeps its vault row" % round_)
            else:
                self.assertTrue(os.path.exists(os.path.join(folder, "kinloom.key")), "round %d" % round_)
            outcomes["plain" if plain else "encrypted"] += 1
            # No automatic backup is left half-written under its final name.
            backups = os.path.join(folder, "backups")
            for name in os.listdir(backups) if os.path.isdir(backups) else []:
                self.assertGreater(os.path.getsize(os.path.join(backups, name)), 0, name)

            after = self.unlock(store)
            self.assertEqual(len(after.ok("get_contacts")), CONTACTS, "round %d" % round_)
            self.assertEqual(after.close(), 0)
            self.assertFalse(is_plain(store))
            self.assertFalse(os.path.exists(store + ".encrypting"), "round %d" % round_)
            shutil.rmtree(folder)
        print("first unlock %.2f s; %r" % (duration, outcomes))


if __name__ == "__main__":
    unittest.main()
