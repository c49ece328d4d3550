"""Two copies of the program on one store, as when the user starts it twice.

SQLite's file locking and the 5 s busy timeout are all that separates them:
interleaved writes of both survive, a write that meets another process's
lock waits for it, and one that waits in vain reports SQLite's text."""

import os
import threading
import unittest

import keyed_store
from runner import PASSWORD, Runner, StoreCase, integrity


class TwoProcessesTest(StoreCase):
    def test_interleaved_writes_of_both_copies_survive(self):
        first = self.start(setup=True)
        second = self.start()
        made = []
        for i in range(40):
            runner = first if i % 2 == 0 else second
            made.append(runner.ok("create_contact", req={"name": "人%02d" % i, "tags": "朋友"})["id"])
            # Each copy writes against rows the other one made.
            if i:
                runner.ok("create_interaction", req={"contact_id": made[i - 1], "date": "2025-03-%02d" % (i % 28 + 1)})
        second.ok("update_contact", req={"id": made[0], "name": "改过的名字"})
        first.ok("delete_contact", id=made[1])

        for runner in (first, second):
            names = {c["id"]: c["name"] for c in runner.ok("get_contacts")}
            self.assertEqual(set(names), set(made) - {made[1]})
            self.assertEqual(names[made[0]], "改过的名字")
            self.assertEqual(runner.ok("get_dashboard")["interaction_count"], 38)
        self.assertEqual(first.close(), 0)
        self.assertEqual(second.close(), 0)
        self.assert_sound()

    def test_simultaneous_writers_both_succeed(self):
        runners = [self.start(setup=True)]
        runners.append(self.start())
        replies = [[], []]

        def write(k):
            for i in range(60):
                replies[k].append(runners[k].call("create_contact", req={"name": "并发%d-%02d" % (k, i)}))
                replies[k].append(runners[k].call("save_settings", settings={"auto_lock_minutes": i, "default_relation_type": str(k)}))

        threads = [threading.Thread(target=write, args=(k,)) for k in (0, 1)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for k in (0, 1):
            self.assertEqual([r for r in replies[k] if "ok" not in r], [])
        self.assertEqual(len(runners[0].ok("get_contacts")), 120)
        for runner in runners:
            self.assertEqual(runner.close(), 0)
        self.assert_sound()

    def test_a_wipe_by_one_copy_locks_the_other(self):
        first = self.start(setup=True)
        second = self.start()
        first.ok("create_contact", req={"name": "之前"})
        self.assertEqual(second.ok("wipe_all_data"), None)
        # The first copy unlocked against a password that no longer exists:
        # it writes nothing more into the password-less store.
        self.assertEqual(first.call("create_contact", req={"name": "之后"}), {"err": "应用已锁定", "kind": "app_locked"})
        self.assertEqual(first.ok("is_unlocked"), False)
        self.assertEqual(first.call("get_contacts"), {"err": "应用已锁定", "kind": "app_locked"})
        # The wipe removed the store file and its key.
        self.assertFalse(os.path.exists(self.store))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "kinloom.key")))
        for runner in (first, second):
            self.assertEqual(runner.close(), 0)

    def test_after_a_password_change_a_wipe_by_the_other_copy_still_locks(self):
        first = self.start(setup=True)
        first.ok("change_master_password", current=PASSWORD, new="另一个密码")
        second = Runner(self.store)
        self.assertEqual(second.ok("unlock", password="另一个密码"), None)
        self.assertEqual(second.ok("wipe_all_data"), None)
        self.assertEqual(first.call("create_contact", req={"name": "之后"}), {"err": "应用已锁定", "kind": "app_locked"})
        # Whoever sets a password next finds no records of the first copy's.
        self.assertEqual(second.ok("setup_master_password", password="新的"), None)
        self.assertEqual(second.ok("get_contacts"), [])
        for runner in (first, second):
            self.assertEqual(runner.close(), 0)
        self.assertEqual(integrity(self.store, "新的"), (["ok"], []))

    def test_a_restore_by_one_copy_locks_the_other_which_then_sees_the_restored_notebook(self):
        first = self.start(setup=True)
        first.ok("create_contact", req={"name": "备份里的"})
        backup = os.path.join(self.dir, "b.age")
        self.assertEqual(first.ok("backup_store", path=backup, passphrase="备份口令"), None)
        first.ok("create_contact", req={"name": "备份之后"})
        second = self.start()
        self.assertEqual(second.ok("restore_store", path=backup, passphrase="备份口令")["contacts"], 1)
        # The first copy's store file was replaced under it: it locks rather
        # than write into the file that is gone.
        self.assertEqual(first.call("create_contact", req={"name": "之后"}), {"err": "应用已锁定", "kind": "app_locked"})
        self.assertEqual(first.ok("unlock", password=PASSWORD), None)
        self.assertEqual([c["name"] for c in first.ok("get_contacts")], ["备份里的"])
        for runner in (first, second):
            self.assertEqual(runner.close(), 0)
        self.assert_sound()

    def hold_write_lock(self):
        blocker = keyed_store.connect(self.store, PASSWORD)
        blocker.execute("BEGIN IMMEDIATE")
        blocker.execute("INSERT INTO settings (id, auto_lock_minutes, default_relation_type) VALUES (1, 9, '同事')")
        return blocker

    def test_a_write_blocked_past_the_busy_timeout_reports_database_is_locked(self):
        runner = self.start(setup=True)
        kept = runner.ok("create_contact", req={"name": "之前"})
        blocker = self.hold_write_lock()
        try:
            answer = runner.call("create_contact", req={"name": "被挡住"})
            self.assertEqual(answer, {"err": "数据库错误: database is locked", "kind": "busy"})
            # Settings are written the same way and fail the same way.
            answer = runner.call("save_settings", settings={"auto_lock_minutes": 1, "default_relation_type": "x"})
            self.assertEqual(answer, {"err": "数据库错误: database is locked", "kind": "busy"})
            # Reads still see the committed store meanwhile (write-ahead log).
            self.assertEqual([c["id"] for c in runner.ok("get_contacts")], [kept["id"]])
        finally:
            blocker.execute("ROLLBACK")
            blocker.close()
        # Nothing of the failed writes remains; the next write goes through.
        self.assertEqual([c["name"] for c in runner.ok("get_contacts")], ["之前"])
        runner.ok("create_contact", req={"name": "之后"})
        self.assertEqual(runner.ok("get_settings"), {"auto_lock_minutes": 5, "default_relation_type": "朋友"})
        self.assertEqual(runner.close(), 0)
        self.assert_sound()

    def test_a_blocked_write_waits_and_succeeds_when_the_lock_goes_within_the_timeout(self):
        runner = self.start(setup=True)
        blocker = self.hold_write_lock()
        release = threading.Timer(1.0, lambda: (blocker.execute("COMMIT"), blocker.close()))
        release.start()
        try:
            created = runner.ok("create_contact", req={"name": "等一下"})
        finally:
            release.join()
        self.assertEqual([c["id"] for c in runner.ok("get_contacts")], [created["id"]])
        # The other process's committed write is there too.
        self.assertEqual(runner.ok("get_settings"), {"auto_lock_minutes": 9, "default_relation_type": "同事"})
        self.assertEqual(runner.close(), 0)
        self.assert_sound()


if __name__ == "__main__":
    unittest.main()
