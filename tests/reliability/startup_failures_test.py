"""A store that cannot be opened ends the program at once: the message
"数据库初始化失败: ..." on standard error and exit status 101, and nothing
written. Checked for kinloom-cmd, and for the desktop program (KINLOOM_APP)
when it is built and a display (or xvfb-run) is at hand."""

import os
import pwd
import shutil
import sqlite3
import subprocess
import tempfile
import unittest

CMD = os.environ.get("KINLOOM_CMD", "")
APP = os.environ.get("KINLOOM_APP", "")
APP_ID = "org.kinloom.Kinloom"
PREFIX = "数据库初始化失败: "

NOT_A_DATABASE = b"This is a note, not a database.\n" * 64


def as_unprivileged(argv):
    """Permissions do not stop root; run as nobody when we are root."""
    if os.geteuid() != 0:
        return argv
    setpriv = shutil.which("setpriv")
    if not setpriv:
        return None
    nobody = pwd.getpwnam("nobody")
    return [setpriv, "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups"] + argv


def make_cases(root):
    """(name, prepare(dir) -> store path, needs an unprivileged user)."""

    def directory(d):
        os.mkdir(os.path.join(d, "kinloom.db"))
        return os.path.join(d, "kinloom.db")

    def not_a_database(d):
        path = os.path.join(d, "kinloom.db")
        with open(path, "wb") as f:
            f.write(NOT_A_DATABASE)
        return path

    def unwritable_directory(d):
        os.chmod(d, 0o555)
        return os.path.join(d, "kinloom.db")

    def missing_directory(d):
        return os.path.join(d, "no", "such", "kinloom.db")

    def read_only_store(d):
        path = os.path.join(d, "kinloom.db")
        setup = b'{"cmd":"setup_master_password","args":{"password":"pw"}}\n'
        made = subprocess.run([CMD, path], input=setup, capture_output=True, timeout=60)
        assert made.returncode == 0, made.stderr
        os.chmod(path, 0o444)
        os.chmod(d, 0o777)  # the folder is writable: only the file is not
        return path

    def foreign_file(d):
        path = os.path.join(d, "kinloom.db")
        conn = sqlite3.connect(path)
        conn.execute("CREATE TABLE contacts (id INTEGER PRIMARY KEY, nickname TEXT)")
        conn.execute("INSERT INTO contacts (nickname) VALUES ('their row')")
        conn.commit()
        conn.close()
        return path

    return [
        ("directory", directory, False),
        ("not_a_database", not_a_database, False),
        ("unwritable_directory", unwritable_directory, True),
        ("missing_directory", missing_directory, False),
        ("read_only_store", read_only_store, True),
        ("foreign_file", foreign_file, False),
    ]


def expected_cause(name, path):
    """The cause the message must give, where it is ours to word."""
    if name == "unwritable_directory":
        return "数据文件夹是只读的: " + os.path.dirname(path)
    if name == "read_only_store":
        return "数据文件是只读的: " + path
    if name == "foreign_file":
        return "不是 Kinloom 的数据文件"
    return None


class StartupFailures(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory(prefix="kinloom-startup-")
        os.chmod(self._dir.name, 0o755)  # so that nobody can reach the cases below

    def tearDown(self):
        for root, dirs, _ in os.walk(self._dir.name):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        self._dir.cleanup()

    def case_dir(self, name):
        d = os.path.join(self._dir.name, name)
        os.mkdir(d)
        return d

    def assert_fatal(self, result, name, cause=None):
        self.assertEqual(result.returncode, 101, "%s: status %d, stderr %r" % (name, result.returncode, result.stderr))
        err = result.stderr.decode("utf-8")
        lines = [line for line in err.splitlines() if line.startswith(PREFIX)]
        self.assertEqual(len(lines), 1, "%s: %r" % (name, err))
        self.assertGreater(len(lines[0]), len(PREFIX), "%s: the cause is missing" % name)
        if cause is not None:
            self.assertEqual(lines[0], PREFIX + cause, name)

    def test_kinloom_cmd(self):
        if not CMD or not os.path.exists(CMD):
            self.skipTest("KINLOOM_CMD does not name the built kinloom-cmd")
        for name, prepare, unprivileged in make_cases(self._dir.name):
            with self.subTest(name):
                d = self.case_dir(name)
                path = prepare(d)
                argv = [CMD, path]
                if unprivileged:
                    argv = as_unprivileged(argv)
                    if argv is None:
                        self.skipTest("running as root without setpriv")
                before = sorted(os.listdir(d))
                content = None
                if os.path.isfile(path):
                    with open(path, "rb") as f:
                        content = f.read()
                result = subprocess.run(argv, input=b'{"cmd":"is_unlocked"}\n', capture_output=True, timeout=60)
                self.assert_fatal(result, name, expected_cause(name, path))
                self.assertEqual(result.stdout, b"", name)
                self.assertEqual(sorted(os.listdir(d)), before, "%s: something was written" % name)
                if content is not None:
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), content, "%s: the file changed" % name)

    def test_desktop_program(self):
        if not APP or not os.path.exists(APP):
            self.skipTest("the desktop program is not built")
        launcher = []
        if not os.environ.get("DISPLAY"):
            xvfb = shutil.which("xvfb-run")
            if not xvfb:
                self.skipTest("no display and no xvfb-run")
            launcher = [xvfb, "-a"]
        # The program finds its store under $XDG_DATA_HOME/<app id>/kinloom.db.
        for name, prepare, unprivileged in make_cases(self._dir.name):
            if name == "missing_directory":
                continue  # the program creates its data directory itself
            with self.subTest(name):
                data_home = self.case_dir(name)
                app_dir = os.path.join(data_home, APP_ID)
                os.mkdir(app_dir)
                os.chmod(app_dir, 0o755)
                path = prepare(app_dir)
                env = dict(os.environ, XDG_DATA_HOME=data_home, HOME=data_home, NO_AT_BRIDGE="1")
                argv = launcher + [APP]
                if unprivileged:
                    argv = as_unprivileged(argv)
                    if argv is None:
                        self.skipTest("running as root without setpriv")
                result = subprocess.run(argv, capture_output=True, timeout=120, env=env, stdin=subprocess.DEVNULL)
                self.assert_fatal(result, name, expected_cause(name, path))


if __name__ == "__main__":
    unittest.main()
