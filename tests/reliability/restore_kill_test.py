"""SIGKILL during restore_store: afterwards the store is either the old one or
the backup's, whole, never a mix of the two.

One store ("old") and a backup of another ("new"), each with its own master
password and distinct contacts. Each round restores the backup into a fresh
copy of the old store and kills the process at a random moment of the
restore, every other round just as the replacement starts.
Rounds: KINLOOM_RESTORE_KILL_ROUNDS (default 4)."""

import os
import random
import shutil
import sqlite3
import time
import unittest

from runner import PASSWORD, Runner, StoreCase, integrity

ROUNDS = int(os.environ.get("KINLOOM_RESTORE_KILL_ROUNDS", "4"))
SEED = int(os.environ.get("KINLOOM_CRASH_SEED", "7"))
OTHER_PASSWORD = "另一个主密码"
PASSPHRASE = "备份口令"


def fill(runner, prefix, count):
    for i in range(count):
        runner.ok("create_contact", req={"name": "%s-%04d" % (prefix, i), "notes": prefix * 200})


def contents(store):
    conn = sqlite3.connect(store)
    try:
        names = [row[0] for row in conn.execute("SELECT name FROM contacts ORDER BY name")]
        key = conn.execute("SELECT verifier FROM master_key").fetchone()
    finally:
        conn.close()
    return names, key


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
        old_store = os.path.join(self.dir, "old.db")
        runner = self.make(old_store, PASSWORD, "旧", 300)
        self.assertEqual(runner.close(), 0)
        old = contents(old_store)

        new_store = os.path.join(self.dir, "new", "kinloom.db")
        os.makedirs(os.path.dirname(new_store))
        backup = os.path.join(self.dir, "new.age")
        runner = self.make(new_store, OTHER_PASSWORD, "新", 400)
        runner.ok("backup_store", path=backup, passphrase=PASSPHRASE)
        self.assertEqual(runner.close(), 0)
        new = contents(new_store)

        # How long an undisturbed restore takes, to spread the kills over it.
        shutil.copy(old_store, self.store)
        runner = self.start()
        started = time.monotonic()
        self.assertEqual(runner.ok("restore_store", path=backup, passphrase=PASSPHRASE),
                         {"contacts": 400, "relations": 0, "interactions": 0})
        duration = time.monotonic() - started
        runner.close()
        self.assertEqual(contents(self.store), new)

        outcomes = {"old": 0, "new": 0}
        for round_ in range(ROUNDS):
            for suffix in ("", "-wal", "-shm"):
                if os.path.exists(self.store + suffix):
                    os.remove(self.store + suffix)
            shutil.rmtree(os.path.join(self.dir, "backups"), ignore_errors=True)
            shutil.copy(old_store, self.store)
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
        print("restore kill rounds: %r (undisturbed restore %.2f s)" % (outcomes, duration))


if __name__ == "__main__":
    unittest.main()
