"""SIGKILL at random moments during the wipe of a large notebook: either
everything remains and the store unlocks with its password, or nothing
remains and there is no password to unlock with. Rounds:
KINLOOM_WIPE_ROUNDS (default 4); notebook size: KINLOOM_WIPE_CONTACTS."""

import os
import random
import shutil
import time
import unittest

import keyed_store
from runner import PASSWORD, Runner, StoreCase, integrity

ROUNDS = int(os.environ.get("KINLOOM_WIPE_ROUNDS", "4"))
CONTACTS = int(os.environ.get("KINLOOM_WIPE_CONTACTS", "20000"))
SEED = int(os.environ.get("KINLOOM_WIPE_SEED", "5"))
TABLES = ("contacts", "relations", "interactions", "settings")
NOTEBOOK = ("kinloom.db", "kinloom.key", "kinloom.key.bak")


def counts(store):
    """Each table's rows; None when no store remains (its key files then go at the next start)."""
    if not os.path.exists(store) or os.path.getsize(store) == 0:
        return None
    conn = keyed_store.connect(store, PASSWORD)
    try:
        return {t: conn.execute("SELECT COUNT(*) FROM %s" % t).fetchone()[0] for t in TABLES}
    finally:
        conn.close()


class WipeKillTest(StoreCase):
    def make_notebook(self):
        """A store with a password, CONTACTS contacts, as many relations and
        interactions, and settings; checkpointed into the one file."""
        runner = self.start(setup=True)
        runner.ok("save_settings", settings={"auto_lock_minutes": 7, "default_relation_type": "同事"})
        # Through the program, which keeps the contents' indexes as it writes.
        note = "备注" * 40
        runner.ok(
            "import_records",
            data={
                "contacts": [{"id": "c%d" % i, "name": "联系人%d" % i, "notes": note} for i in range(CONTACTS)],
                "relations": [
                    {"from_contact_id": "c%d" % i, "to_contact_id": "c%d" % ((i + 1) % CONTACTS)}
                    for i in range(CONTACTS)
                ],
                "interactions": [{"contact_id": "c%d" % i, "content": note, "date": "d"} for i in range(CONTACTS)],
            },
        )
        self.assertEqual(runner.close(), 0)
        conn = keyed_store.connect(self.store, PASSWORD)
        conn.execute("PRAGMA wal_checkpoint(TRUNCATE)")
        conn.close()
        return counts(self.store)

    def fresh_copy(self, template, name):
        """The template notebook (its store and key files) in a folder of its own."""
        folder = os.path.join(self.dir, name)
        os.mkdir(folder)
        for n in NOTEBOOK:
            shutil.copyfile(os.path.join(template, n), os.path.join(folder, n))
        return os.path.join(folder, "kinloom.db")

    def timed_wipe(self, store):
        runner = Runner(store)
        self.assertEqual(runner.ok("unlock", password=PASSWORD), None)
        started = time.monotonic()
        self.assertEqual(runner.ok("wipe_all_data"), None)
        elapsed = time.monotonic() - started
        self.assertEqual(runner.close(), 0)
        return elapsed

    def test_a_killed_wipe_leaves_all_or_nothing(self):
        full = self.make_notebook()
        template = os.path.join(self.dir, "template")
        os.mkdir(template)
        for n in NOTEBOOK:
            os.replace(os.path.join(self.dir, n), os.path.join(template, n))
        duration = self.timed_wipe(self.fresh_copy(template, "timing.db"))
        rng = random.Random(SEED)
        outcomes = {"kept": 0, "wiped": 0}
        for round_ in range(ROUNDS):
            store = self.fresh_copy(template, "round%d.db" % round_)
            runner = Runner(store)
            self.assertEqual(runner.ok("unlock", password=PASSWORD), None)
            runner.send("wipe_all_data")
            time.sleep(rng.uniform(0, duration * 1.1))
            runner.kill()
            runner.release()

            now = counts(store)
            if now is not None:
                check, orphans = integrity(store)
                self.assertEqual((check, orphans), (["ok"], []))
            after = Runner(store)
            answer = after.call("unlock", password=PASSWORD)
            if now == full:
                outcomes["kept"] += 1
                self.assertEqual(answer, {"ok": None}, "round %d" % round_)
                self.assertEqual(len(after.ok("get_contacts")), CONTACTS)
            else:
                outcomes["wiped"] += 1
                self.assertIsNone(now, "round %d: a half-wiped notebook" % round_)
                self.assertEqual(answer, {"err": "主密码未设置", "kind": "master_password_not_set"}, "round %d" % round_)
            self.assertEqual(after.close(), 0)
            shutil.rmtree(os.path.dirname(store))
        print("wipe %.2f s; %r" % (duration, outcomes))


if __name__ == "__main__":
    unittest.main()
