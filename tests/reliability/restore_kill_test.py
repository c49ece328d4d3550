"""SIGKILL during restore_store: afterwards the store is either the old one or
the backup's, whole, never a mix of the two.

One store ("old") and a backup of another ("new"), each with its own master
password and distinct contacts. Each round restores the backup into a fresh
copy of the old store and kills the process at a random moment of the
restore, every other round just as the replacement starts.
Rounds: KINLOOM_RESTORE_KILL_ROUNDS (default 4)."""

import json
import os
import random
import shutil
import time
import unittest

import keyed_store
from runner import PASSWORD, Runner, StoreCase, integrity

ROUNDS = int(os.environ.get("KINLOOM_RESTORE_KILL_ROUNDS", "4"))
SEED = int(os.environ.get("KINLOOM_CRASH_SEED", "7"))
OTHER_PASSWORD = "另一个主密码"
PASSPHRASE = "备份口令"


def fill(runner, prefix, count):
    for i in range(count):
        runner.ok("create_contact", req={"name": "%s-%04d" % (prefix, i), "notes": prefix * 200})


def contents(store, password=PASSWORD):
    """The contacts' names, and the key file's verifier."""
    conn = keyed_store.connect(store, password)
    try:
        names = [row[0] for row in conn.execute("SELECT name FROM contacts ORDER BY name")]
    finally:
        conn.close()
    with open(os.path.join(os.path.dirname(store), "kinloom.key"), encoding="utf-8") as f:
        verifier = json.load(f)["verifier"]
    return names, verifier


def copy_notebook(source, target):
    """The store and its key files, from one data folder into another."""
    for name in os.listdir(target):
        if name.startswith("kinloom."):
            os.remove(os.path.join(target, name))
    for name in ("kinloom.db", "kinloom.key", "kinloom.key.bak"):
        shutil.copy(os.path.join(source, name), os.path.join(target, name))


def wait_for_automatic_backup(folder, timeout):
    """Until a before-restore file in `folder` has its content (it is renamed into place whole)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            if any(name.startswith("before-restore-") and os.path.getsize(os.path.join(folder, name)) > 0
                   for name in os.listdir(folder)):
                return
        except OSError:
            pass
        time.sleep(0.001)


class RestoreKillTest(StoreCase):
    def make(self, path, password, prefix, count):
        runner = Runner(path)
        runner.ok("setup_master_password", password=password)
        fill(runner, prefix, count)
        return runner

    def test_a_killed_restore_leaves_one_store_whole(self):
        rng = random.Random(SEED)
        old_store = os.path.join(self.dir, "old", "kinloom.db")
        os.makedirs(os.path.dirname(old_store))
        runner = self.make(old_store, PASSWORD, "旧", 300)
        self.assertEqual(runner.close(), 0)
        old = contents(old_store)

        new_store = os.path.join(self.dir, "new", "kinloom.db")
        os.makedirs(os.path.dirname(new_store))
        backup = os.path.join(self.dir, "new.age")
        runner = self.make(new_store, OTHER_PASSWORD, "新", 400)
        runner.ok("backup_store", path=backup, passphrase=PASSPHRASE)
        self.assertEqual(runner.close(), 0)
        # The restored rows under this notebook's own master password.
        new = (contents(new_store, OTHER_PASSWORD)[0], old[1])

        # How long an undisturbed restore takes, to spread the kills over it.
        copy_notebook(os.path.dirname(old_store), self.dir)
        runner = self.start()
        started = time.monotonic()
        self.assertEqual(runner.ok("restore_store", path=backup, passphrase=PASSPHRASE),
                         {"contacts": 400, "relations": 0, "interactions": 0})
        duration = time.monotonic() - started
        runner.close()
        self.assertEqual(contents(self.store), new)

        outcomes = {"old": 0, "new": 0}
        for round_ in range(ROUNDS):
            shutil.rmtree(os.path.join(self.dir, "backups"), ignore_errors=True)
            copy_notebook(os.path.dirname(old_store), self.dir)
            runner = self.start()
            runner.send("restore_store", path=backup, passphrase=PASSPHRASE)
            # The replacement comes last, right after the automatic backup of
            # the old store is complete: every other kill waits for that file.
            if round_ % 2 == 1:
                wait_for_automatic_backup(os.path.join(self.dir, "backups"), duration * 2)
                time.sleep(rng.uniform(0, 0.05))
            else:
                time.sleep(rng.uniform(0, duration * 1.1))
            runner.kill()
            runner.release()

            check, orphans = integrity(self.store)
            self.assertEqual(check, ["ok"], "round %d" % round_)
            self.assertEqual(orphans, [])
            found = contents(self.store)
            self.assertIn(found, (old, new), "round %d: a mix of the two stores" % round_)
            outcomes["old" if found == old else "new"] += 1
            # A half-built store left by the kill is gone after the next start.
            Runner(self.store).close()
            self.assertEqual([n for n in os.listdir(self.dir) if n.startswith(".kinloom-")], [], "round %d" % round_)
        print("restore kill rounds: %r (undisturbed restore %.2f s)" % (outcomes, duration))


if __name__ == "__main__":
    unittest.main()
