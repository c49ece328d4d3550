"""SIGKILL at random moments: every write whose reply line was read survives,
and the store stays sound.

The writer sends one request at a time and reads its reply, so when the kill
comes at most one write is in flight: it may or may not have happened, and
the check accepts either. Rounds: KINLOOM_CRASH_ROUNDS (default 20)."""

import os
import random
import threading
import unittest

from runner import StoreCase

ROUNDS = int(os.environ.get("KINLOOM_CRASH_ROUNDS", "20"))
SEED = int(os.environ.get("KINLOOM_CRASH_SEED", "7"))

FIELDS = ("name", "phone", "email", "company", "position", "tags", "notes", "avatar_color")


class Model:
    """What the store must hold: acknowledged writes, plus the one in flight."""

    def __init__(self):
        self.contacts = {}  # id -> acknowledged record
        self.interactions = {}
        self.relations = {}
        self.pending = None  # (kind, key, allowed record or None for "new row may exist")

    def contact_fields(self, record):
        return {k: record[k] for k in FIELDS}


def random_text(rng, n):
    pool = "张王李赵刘陈杨黄周吴 abcXYZ,\"\\\n\t/ 　朋友同事客户"
    return "".join(rng.choice(pool) for _ in range(rng.randint(0, n)))


def contact_request(rng, i):
    return {
        "name": "联系人 %d %s" % (i, random_text(rng, 6)),
        "phone": "138%08d" % rng.randint(0, 99999999),
        "email": "p%d@example.com" % i,
        "company": random_text(rng, 10),
        "position": random_text(rng, 5),
        "tags": random_text(rng, 20),
        "notes": random_text(rng, 200),
        "avatar_color": rng.choice(["#007aff", "#34c759", "#ff9500"]),
    }


def drive(runner, model, rng, stop):
    """Writes until the process dies; records what was acknowledged."""
    i = 0
    while not stop.is_set():
        i += 1
        choice = rng.random()
        ids = list(model.contacts)
        if choice < 0.4 or not ids:
            req = contact_request(rng, i)
            model.pending = ("contact-new", None, req)
            runner.send("create_contact", req=req)
            answer = runner.reply()
            if answer is None:
                return
            created = answer["ok"]
            model.contacts[created["id"]] = model.contact_fields(created)
        elif choice < 0.7:
            target = rng.choice(ids)
            req = contact_request(rng, i)
            req["id"] = target
            model.pending = ("contact-update", target, {k: req[k] for k in FIELDS})
            runner.send("update_contact", req=req)
            answer = runner.reply()
            if answer is None:
                return
            assert answer == {"ok": None}, answer
            model.contacts[target] = {k: req[k] for k in FIELDS}
        elif choice < 0.9:
            req = {"contact_id": rng.choice(ids), "content": random_text(rng, 80), "date": "2024-01-%02d" % rng.randint(1, 28)}
            model.pending = ("interaction-new", None, req)
            runner.send("create_interaction", req=req)
            answer = runner.reply()
            if answer is None:
                return
            model.interactions[answer["ok"]["id"]] = answer["ok"]
        else:
            req = {"from_contact_id": rng.choice(ids), "to_contact_id": rng.choice(ids), "label": random_text(rng, 8)}
            model.pending = ("relation-new", None, req)
            runner.send("create_relation", req=req)
            answer = runner.reply()
            if answer is None:
                return
            model.relations[answer["ok"]["id"]] = answer["ok"]
        model.pending = None


class CrashSafetyTest(StoreCase):
    def test_acknowledged_writes_survive_sigkill_at_random_moments(self):
        rng = random.Random(SEED)
        model = Model()
        self.start(setup=True).close()
        in_flight = 0

        for round_no in range(ROUNDS):
            runner = self.start()
            stop = threading.Event()
            writer = threading.Thread(target=drive, args=(runner, model, rng, stop), daemon=True)
            writer.start()
            # Anywhere from the first write to a few hundred writes in.
            threading.Event().wait(rng.uniform(0.0, 0.4))
            runner.kill()
            stop.set()
            writer.join(timeout=30)
            self.assertFalse(writer.is_alive(), "writer did not notice the kill")
            runner.release()

            self.assert_sound()
            if model.pending:
                in_flight += 1
            self.check_model(model, round_no)

        # Not vacuous: the kills landed among real writes.
        self.assertGreater(len(model.contacts), ROUNDS)
        print("\n%d kills, %d with a write in flight; %d contacts, %d interactions, %d relations checked"
              % (ROUNDS, in_flight, len(model.contacts), len(model.interactions), len(model.relations)))

    def check_model(self, model, round_no):
        checker = self.start()
        contacts = {c["id"]: c for c in checker.ok("get_contacts")}
        relations = {r["id"]: r for r in checker.ok("get_relations")}
        interactions = {}
        for contact_id in contacts:
            for item in checker.ok("get_interactions", contactId=contact_id):
                interactions[item["id"]] = item
        self.assertEqual(checker.close(), 0)

        kind, key, sent = model.pending or (None, None, None)
        where = "round %d" % round_no

        # Every acknowledged contact is there with its acknowledged fields,
        # or with those of the update in flight.
        for contact_id, fields in model.contacts.items():
            self.assertIn(contact_id, contacts, where)
            stored = model.contact_fields(contacts[contact_id])
            if stored != fields:
                self.assertEqual((kind, key), ("contact-update", contact_id), where)
                self.assertEqual(stored, sent, where)
                model.contacts[contact_id] = stored
        # At most the one create in flight can add a row nobody acknowledged.
        extra = set(contacts) - set(model.contacts)
        self.assertLessEqual(len(extra), 1, where)
        if extra:
            self.assertEqual(kind, "contact-new", where)
            new_id = extra.pop()
            self.assertEqual(model.contact_fields(contacts[new_id]), sent, where)
            model.contacts[new_id] = model.contact_fields(contacts[new_id])

        for name, acked, stored in (
            ("interaction", model.interactions, interactions),
            ("relation", model.relations, relations),
        ):
            for item_id, record in acked.items():
                self.assertEqual(stored.get(item_id), record, where)
            extra = set(stored) - set(acked)
            self.assertLessEqual(len(extra), 1, where)
            if extra:
                self.assertEqual(kind, name + "-new", where)
                new_id = extra.pop()
                acked[new_id] = stored[new_id]
        model.pending = None


if __name__ == "__main__":
    unittest.main()
