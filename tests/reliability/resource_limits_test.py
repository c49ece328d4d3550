"""Running out of room: a file-size limit and a full file system. Either way
the program says so and keeps the store sound; a start that fails leaves no
file behind. The full file system is a small tmpfs mounted for the test (it
is skipped where mounting is not allowed)."""

import os
import resource
import shutil
import subprocess
import tempfile
import unittest

from runner import CMD, PASSWORD, Runner, StoreCase, integrity

NOTE = "很长的备注，" * 2000


def limited_runner(store, limit):
    def preexec():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    runner = Runner.__new__(Runner)
    runner.proc = subprocess.Popen(
        [CMD, store], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec
    )
    runner._buffer = b""
    return runner


class FileSizeLimitTest(StoreCase):
    def test_a_write_past_the_limit_fails_with_an_error_and_the_program_goes_on(self):
        self.start(setup=True).close()
        runner = limited_runner(self.store, 512 * 1024)
        self.assertEqual(runner.ok("unlock", password=PASSWORD), None)
        made = []
        failure = None
        for i in range(200):
            answer = runner.call("create_contact", req={"name": "人%03d" % i, "notes": NOTE})
            self.assertIsNotNone(answer, "the process ended (SIGXFSZ?) after %d contacts" % len(made))
            if "err" in answer:
                failure = answer["err"]
                break
            made.append(answer["ok"]["id"])
        self.assertIsNotNone(failure, "the limit was never reached")
        self.assertTrue(failure.startswith("数据库错误: "), failure)
        # Still answering, and what was acknowledged is there.
        self.assertEqual(runner.ok("is_unlocked"), True)
        self.assertEqual(runner.close(), 0)
        after = self.start()
        self.assertEqual(sorted(c["id"] for c in after.ok("get_contacts")), sorted(made))
        self.assertEqual(after.close(), 0)
        self.assert_sound()


class FullFileSystemTest(unittest.TestCase):
    def setUp(self):
        if not CMD or not os.path.exists(CMD):
            self.skipTest("KINLOOM_CMD does not name the built kinloom-cmd")
        self._dir = tempfile.mkdtemp(prefix="kinloom-full-")
        mounted = subprocess.run(
            ["mount", "-t", "tmpfs", "-o", "size=256k", "kinloom-full", self._dir], capture_output=True
        )
        if mounted.returncode != 0:
            os.rmdir(self._dir)
            self.skipTest("cannot mount a tmpfs here: %s" % mounted.stderr.decode(errors="replace").strip())

    def tearDown(self):
        subprocess.run(["umount", self._dir], check=False)
        os.rmdir(self._dir)

    def fill(self, leave):
        """Fills the file system up to `leave` bytes free."""
        stat = os.statvfs(self._dir)
        free = stat.f_bavail * stat.f_frsize
        with open(os.path.join(self._dir, "filler"), "wb") as f:
            f.write(b"\0" * max(0, free - leave))

    def test_a_setup_on_a_full_disk_says_so_and_leaves_no_file(self):
        # The start writes nothing (the store is made by the setup).
        self.fill(0)
        before = sorted(os.listdir(self._dir))
        store = os.path.join(self._dir, "kinloom.db")
        requests = b'{"cmd":"is_unlocked"}\n{"cmd":"setup_master_password","args":{"password":"pw"}}\n'
        result = subprocess.run([CMD, store], input=requests, capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.decode("utf-8").splitlines()
        self.assertEqual(lines[0], '{"ok":false}')
        self.assertIn("磁盘空间不足", lines[1])
        self.assertEqual(sorted(os.listdir(self._dir)), before)

    def test_a_write_on_a_full_disk_says_so_and_loses_nothing(self):
        store = os.path.join(self._dir, "kinloom.db")
        runner = Runner(store)
        self.assertEqual(runner.ok("setup_master_password", password=PASSWORD), None)
        kept = runner.ok("create_contact", req={"name": "之前"})["id"]
        self.fill(0)
        failure = None
        for i in range(50):
            answer = runner.call("create_contact", req={"name": "人%02d" % i, "notes": NOTE})
            self.assertIsNotNone(answer)
            if "err" in answer:
                failure = answer["err"]
                break
        self.assertEqual(failure, "数据库错误: 磁盘空间不足")
        os.remove(os.path.join(self._dir, "filler"))
        self.assertIn(kept, [c["id"] for c in runner.ok("get_contacts")])
        self.assertEqual(runner.close(), 0)
        check, orphans = integrity(store)
        self.assertEqual((check, orphans), (["ok"], []))


if __name__ == "__main__":
    unittest.main()
