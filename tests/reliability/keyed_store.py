"""A connection of our own to an encrypted store: the tests' store_reader, a
stock SQLCipher 4 given the data key, which it unwraps from the key file with
the master password on its own (libargon2 and OpenSSL directly)."""

import json
import os
import sqlite3
import subprocess

READER = os.environ.get("KINLOOM_STORE_READER")


def data_key(store, password):
    run = subprocess.run([READER, "--key", store, password], capture_output=True, text=True, timeout=60)
    if run.returncode != 0:
        raise sqlite3.DatabaseError("no data key: " + run.stderr.strip())
    return run.stdout.strip()


class Cursor:
    def __init__(self, rows):
        self._rows = rows

    def fetchone(self):
        return tuple(self._rows[0]) if self._rows else None

    def fetchall(self):
        return [tuple(r) for r in self._rows]

    def __iter__(self):
        return iter(self.fetchall())


class KeyedConnection:
    """The few sqlite3.Connection calls the tests make; every statement
    commits by itself unless inside `with`, which wraps one transaction."""

    def __init__(self, store, password):
        self._proc = subprocess.Popen(
            [READER, store, data_key(store, password)],
            stdin=subprocess.PIPE,
            stdout=subprocess.PIPE,
            text=True,
            encoding="utf-8",
        )

    def execute(self, sql, params=()):
        self._proc.stdin.write(json.dumps({"sql": sql, "params": list(params)}) + "\n")
        self._proc.stdin.flush()
        reply = json.loads(self._proc.stdout.readline())
        if "error" in reply:
            raise sqlite3.DatabaseError(reply["error"])
        return Cursor(reply["rows"])

    def executemany(self, sql, rows):
        for params in rows:
            self.execute(sql, params)

    def __enter__(self):
        self.execute("BEGIN")
        return self

    def __exit__(self, kind, value, traceback):
        self.execute("COMMIT" if kind is None else "ROLLBACK")
        return False

    def close(self):
        if self._proc.poll() is None:
            self._proc.stdin.close()
            self._proc.wait(timeout=60)


def connect(store, password):
    return KeyedConnection(store, password)
