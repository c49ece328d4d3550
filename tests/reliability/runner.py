"""Drives the headless runner (kinloom-cmd) over its pipes: one JSON request
per line in, one reply line out."""

import json
import os
import select
import subprocess
import tempfile
import unittest

import keyed_store

CMD = os.environ.get("KINLOOM_CMD", "")
PASSWORD = "长城-Kinloom-测试"


class Runner:
    def __init__(self, store):
        self.proc = subprocess.Popen(
            [CMD, store],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
        )
        self._buffer = b""

    def send(self, cmd, **args):
        line = json.dumps({"cmd": cmd, "args": args}, ensure_ascii=False) + "\n"
        try:
            self.proc.stdin.write(line.encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            pass  # the process is gone; reply() reports it

    def reply(self, timeout=30.0):
        """The next reply line as a dict, or None if the process ended first."""
        while b"\n" not in self._buffer:
            ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
            if not ready:
                raise TimeoutError("no reply within %.0f s" % timeout)
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                return None
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return json.loads(line)

    def call(self, cmd, **args):
        self.send(cmd, **args)
        return self.reply()

    def ok(self, cmd, **args):
        answer = self.call(cmd, **args)
        assert answer is not None and "ok" in answer, "%s failed: %r" % (cmd, answer)
        return answer["ok"]

    def kill(self):
        """SIGKILL; the pipes stay open until release(), for a reader thread."""
        self.proc.kill()
        self.proc.wait()

    def release(self):
        self._close_pipes()

    def close(self):
        self.proc.stdin.close()
        status = self.proc.wait(timeout=30)
        self._close_pipes()
        return status

    def _close_pipes(self):
        for pipe in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            try:
                pipe.close()
            except (BrokenPipeError, OSError):
                pass


def integrity(store, password=PASSWORD):
    """PRAGMA integrity_check and foreign_key_check, from a connection of our own."""
    conn = keyed_store.connect(store, password)
    try:
        check = [row[0] for row in conn.execute("PRAGMA integrity_check")]
        orphans = conn.execute("PRAGMA foreign_key_check").fetchall()
    finally:
        conn.close()
    return check, orphans


class StoreCase(unittest.TestCase):
    """A fresh directory per test with a store whose master password is set."""

    def setUp(self):
        if not CMD or not os.path.exists(CMD):
            self.skipTest("KINLOOM_CMD does not name the built kinloom-cmd")
        self._dir = tempfile.TemporaryDirectory(prefix="kinloom-reliability-")
        self.dir = self._dir.name
        self.store = os.path.join(self.dir, "kinloom.db")

    def tearDown(self):
        self._dir.cleanup()

    def start(self, setup=False):
        runner = Runner(self.store)
        if setup:
            self.assertEqual(runner.ok("setup_master_password", password=PASSWORD), None)
        else:
            self.assertEqual(runner.ok("unlock", password=PASSWORD), None)
        return runner

    def assert_sound(self):
        check, orphans = integrity(self.store)
        self.assertEqual(check, ["ok"])
        self.assertEqual(orphans, [])
