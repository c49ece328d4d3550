"""Two-way sync with a real address-book server, driven through kinloom-cmd:
discovery, the first sync's pairing, changes on either side and on both, a
write that meets a change made meanwhile, deletes against edits, a refused
token, a card from another client, a thousand contacts each way, and a
sync killed part-way then finished."""

import os
import signal
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "reliability"))
import keyed_store  # noqa: E402
from runner import PASSWORD, StoreCase  # noqa: E402

from servers import Proxy, Radicale, Xandikos, card, unfold  # noqa: E402

ZERO = {
    "created_local": 0,
    "created_remote": 0,
    "updated_local": 0,
    "updated_remote": 0,
    "deleted_local": 0,
    "deleted_remote": 0,
    "conflicts": 0,
}


def counts(**changed):
    out = dict(ZERO)
    out.update(changed)
    return out


class SyncScenarios:
    """Run against each server by the classes below."""

    server_class = None

    @classmethod
    def setUpClass(cls):
        cls.server = cls.server_class()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        super().setUp()
        self.book = self.server.new_book()
        self.phone = self.server.phone()
        self.app = self.start(setup=True)

    def tearDown(self):
        try:
            self.app.close()
        except Exception:
            pass
        super().tearDown()

    # --- helpers ---

    def connect(self, app=None, url=None):
        app = app or self.app
        self.assertIsNone(
            app.ok(
                "carddav_set_account",
                url=url or self.server.url,
                username=self.server.user or "",
                password=self.server.password or "",
                addressbook=self.book,
            )
        )

    def sync(self, app=None, timeout=300):
        app = app or self.app
        app.send("carddav_sync")
        answer = app.reply(timeout=timeout)
        self.assertIn("ok", answer or {})
        return answer["ok"]

    def contacts(self, app=None):
        return (app or self.app).ok("get_contacts")

    def create(self, **fields):
        return self.app.ok("create_contact", req=fields)

    def update(self, contact, **fields):
        req = {k: contact[k] for k in ("id", "name", "phone", "email", "company", "position", "tags", "notes")}
        req.update(fields)
        self.assertIsNone(self.app.ok("update_contact", req=req))

    def only_card(self):
        hrefs = self.phone.hrefs(self.book)
        self.assertEqual(len(hrefs), 1, hrefs)
        text, etag = self.phone.get(hrefs[0])
        return hrefs[0], unfold(text), etag

    def edit_card(self, href, old, new):
        text, etag = self.phone.get(href)
        text = unfold(text)
        self.assertIn(old, text)
        self.phone.put(href, text.replace(old, new).replace("\r\n", "\n"), etag)

    # --- discovery ---

    def test_discovery_lists_the_books_and_names_what_went_wrong(self):
        found = self.app.ok(
            "carddav_discover", url=self.server.url, username=self.server.user or "",
            password=self.server.password or ""
        )
        self.assertIn({"href": self.book, "name": "联系人"}, found["addressbooks"])
        self.assertEqual(list(found), ["addressbooks"])
        closed = self.app.call("carddav_discover", url="http://127.0.0.1:9/", username="u", password="p")
        self.assertTrue(closed["err"].startswith("无法连接服务器: "), closed)
        plain = self.app.call("carddav_discover", url="http://example.org/", username="u", password="p")
        self.assertTrue(plain["err"].startswith("无法连接服务器: "), plain)

    # --- first sync ---

    def test_first_sync_pairs_the_same_person_and_keeps_the_cards_own_properties(self):
        photo = "PHOTO;ENCODING=b;TYPE=JPEG:" + "QUJD" * 40
        self.phone.put(
            self.book + "zhang.vcf",
            card("张三", "TEL;TYPE=CELL:+86 138 0000 0000", "TEL;TYPE=WORK:010-12345678",
                 "ADR;TYPE=HOME:;;长安街 1 号;北京;;100000;中国", photo, "X-SOCIAL:weibo"),
        )
        self.phone.put(self.book + "li.vcf", card("李四", "EMAIL:li@example.org"))
        self.create(name="张三", phone="13800000000", company="长城公司")
        self.create(name="王五", email="wang@example.org")
        self.connect()
        self.assertEqual(self.sync(), counts(created_local=1, created_remote=1, updated_remote=1))
        people = {c["name"]: c for c in self.contacts()}
        self.assertEqual(sorted(people), ["张三", "李四", "王五"])
        self.assertEqual(people["张三"]["phone"], "13800000000")
        self.assertEqual(people["李四"]["email"], "li@example.org")
        # The company Kinloom had reaches the card; nothing of the card's own is lost.
        zhang = unfold(self.phone.get(self.book + "zhang.vcf")[0])
        self.assertIn("ORG:长城公司", zhang)
        for kept in ("TEL;TYPE=WORK:010-12345678", "长安街 1 号", "QUJD" * 40, "X-SOCIAL:weibo", "+86 138 0000 0000"):
            self.assertIn(kept, zhang)
        self.assertEqual(len(self.phone.hrefs(self.book)), 3)
        wang = [unfold(t) for t in self.phone.cards(self.book) if "王五" in t][0]
        self.assertIn("UID:" + people["王五"]["id"], wang)
        self.assertIn("REV:", wang)
        self.assertEqual(self.sync(), ZERO)

    # --- changes ---

    def test_a_change_on_each_side_of_different_fields_both_arrive(self):
        me = self.create(name="张三", company="旧公司", position="工程师")
        self.connect()
        self.sync()
        href, _, _ = self.only_card()
        self.edit_card(href, "TITLE:工程师", "TITLE:总工程师")
        self.update(me, company="新公司")
        self.assertEqual(self.sync(), counts(updated_local=1, updated_remote=1))
        after = self.contacts()[0]
        self.assertEqual((after["company"], after["position"], after["notes"]), ("新公司", "总工程师", ""))
        _, text, _ = self.only_card()
        self.assertIn("ORG:新公司", text)
        self.assertIn("TITLE:总工程师", text)
        self.assertEqual(self.sync(), ZERO)

    def test_the_same_field_changed_on_both_sides_keeps_kinloom_and_notes_the_card(self):
        me = self.create(name="张三", company="旧公司", tags="朋友", notes="大学同学")
        self.connect()
        self.sync()
        href, _, _ = self.only_card()
        self.edit_card(href, "ORG:旧公司", "ORG:手机公司")
        text = self.phone.get(href)[0]
        self.edit_card(href, "NOTE:大学同学", "NOTE:大学同学\\n喜欢爬山")
        self.edit_card(href, "CATEGORIES:朋友", "CATEGORIES:朋友,登山")
        del text
        self.update(me, company="本机公司", tags="朋友,同事", notes="大学同学，住上海")
        reply = self.sync()
        self.assertEqual(reply["conflicts"], 1)
        after = self.contacts()[0]
        self.assertEqual(after["company"], "本机公司")
        self.assertEqual(set(after["tags"].split(",")), {"朋友", "同事", "登山"})
        self.assertIn("大学同学，住上海", after["notes"])
        self.assertIn("喜欢爬山", after["notes"])
        self.assertIn("通讯录中的公司: 手机公司", after["notes"])
        _, text, _ = self.only_card()
        self.assertIn("ORG:本机公司", text)
        self.assertIn("通讯录中的公司: 手机公司", text)
        self.assertEqual(self.sync(), ZERO)

    def test_a_card_changed_between_read_and_write_is_merged_and_written_again(self):
        me = self.create(name="张三", company="旧公司", position="工程师")
        proxy = Proxy(self.server.port)
        try:
            self.connect(url=proxy.url)
            self.sync()
            href, _, _ = self.only_card()
            proxy.requests.clear()
            done = []

            def meanwhile(method, path):
                if method == "PUT" and not done:
                    done.append(path)
                    self.edit_card(href, "TITLE:工程师", "TITLE:经理")

            proxy.before = meanwhile
            self.update(me, company="新公司")
            reply = self.sync()
            self.assertEqual(done, [href])
            self.assertEqual(reply["updated_remote"], 1)
            self.assertEqual(reply["updated_local"], 1)
            after = self.contacts()[0]
            self.assertEqual((after["company"], after["position"]), ("新公司", "经理"))
            _, text, _ = self.only_card()
            self.assertIn("ORG:新公司", text)
            self.assertIn("TITLE:经理", text)
            puts = [r for r in proxy.requests if r[0] == "PUT"]
            self.assertEqual(len(puts), 2)
        finally:
            proxy.stop()

    def test_an_edit_beats_a_delete_on_either_side(self):
        kept_here = self.create(name="甲", company="一")
        gone_here = self.create(name="乙", company="二")
        self.create(name="丙", company="三")
        self.create(name="丁", company="四")
        self.connect()
        self.assertEqual(self.sync(), counts(created_remote=4))
        hrefs = {unfold(self.phone.get(h)[0]).split("FN:")[1].split("\r\n")[0]: h for h in self.phone.hrefs(self.book)}
        # 甲: deleted on the phone, edited here. 乙: deleted here, edited on the phone.
        # 丙: deleted on the phone only. 丁: deleted here only.
        self.phone.delete(hrefs["甲"])
        self.update(kept_here, company="一改")
        self.assertIsNone(self.app.ok("delete_contact", id=gone_here["id"]))
        self.edit_card(hrefs["乙"], "ORG:二", "ORG:二改")
        self.phone.delete(hrefs["丙"])
        ding = [c for c in self.contacts() if c["name"] == "丁"][0]
        self.assertIsNone(self.app.ok("delete_contact", id=ding["id"]))
        reply = self.sync()
        self.assertEqual((reply["deleted_local"], reply["deleted_remote"]), (1, 1), reply)
        self.assertEqual((reply["created_local"], reply["created_remote"]), (1, 1), (reply, self.contacts()))
        people = {c["name"]: c["company"] for c in self.contacts()}
        self.assertEqual(people, {"甲": "一改", "乙": "二改"})
        names = sorted(unfold(t).split("FN:")[1].split("\r\n")[0] for t in self.phone.cards(self.book))
        self.assertEqual(names, ["乙", "甲"])
        self.assertEqual(self.sync(), ZERO)

    # --- many, and a kill ---

    def test_a_thousand_contacts_go_up_and_come_down_on_another_notebook(self):
        batch = [{"name": "联系人%04d" % i, "phone": "139%08d" % i, "tags": "批量"} for i in range(1000)]
        self.app.ok("import_records", data={"contacts": batch})
        self.connect()
        started = time.monotonic()
        self.assertEqual(self.sync(), counts(created_remote=1000))
        print("1000 up: %.1f s" % (time.monotonic() - started), file=sys.stderr)
        self.assertEqual(len(self.phone.hrefs(self.book)), 1000)
        other_dir = os.path.join(self.dir, "other")
        os.mkdir(other_dir)
        other = type(self.app)(os.path.join(other_dir, "kinloom.db"))
        try:
            other.ok("setup_master_password", password="另一个")
            self.connect(other)
            self.assertEqual(self.sync(other), counts(created_local=1000))
            self.assertEqual(sorted(c["phone"] for c in self.contacts(other)), sorted(c["phone"] for c in batch))
            self.assertEqual(self.sync(other), ZERO)
        finally:
            other.close()
        self.assertEqual(self.sync(), ZERO)

    def test_a_sync_killed_part_way_is_finished_by_the_next_without_duplicates(self):
        batch = [{"name": "人%03d" % i, "email": "p%03d@example.org" % i} for i in range(300)]
        self.app.ok("import_records", data={"contacts": batch})
        for i in range(50):
            self.phone.put(self.book + "phone-%02d.vcf" % i, card("手机%02d" % i, "TEL:138%08d" % i))
        proxy = Proxy(self.server.port)
        try:
            self.connect(url=proxy.url)
            app = self.app
            puts = []

            def kill_midway(method, path):
                if method == "PUT":
                    puts.append(path)
                    if len(puts) == 120:
                        os.kill(app.proc.pid, signal.SIGKILL)

            proxy.before = kill_midway
            app.send("carddav_sync")
            self.assertIsNone(app.reply(timeout=120))
            app.release()
            proxy.before = None
            self.app = self.start()
            reply = self.sync()
            self.assertEqual(reply["created_local"], 0)
            self.assertEqual(self.sync(), ZERO)
        finally:
            proxy.stop()
        people = self.contacts()
        self.assertEqual(len(people), 350)
        self.assertEqual(len({c["name"] for c in people}), 350)
        cards = self.phone.cards(self.book)
        self.assertEqual(len(cards), 350)
        uids = [unfold(t).split("UID:")[1].split("\r\n")[0] for t in cards]
        self.assertEqual(len(set(uids)), 350)
        self.assert_sound()

    # --- the account ---

    def test_the_account_is_kept_without_its_password_and_removed_without_the_contacts(self):
        self.create(name="张三")
        self.connect()
        self.sync()
        account = self.app.ok("carddav_get_account")
        self.assertEqual(list(account), ["url", "username", "addressbook", "last_sync", "last_error"])
        self.assertEqual((account["url"], account["addressbook"], account["last_error"]),
                         (self.server.url, self.book, None))
        self.assertTrue(account["last_sync"])
        if self.server.password:
            with open(self.store, "rb") as f:
                self.assertNotIn(self.server.password.encode(), f.read())
        self.assertIsNone(self.app.ok("carddav_remove_account"))
        self.assertIsNone(self.app.ok("carddav_get_account"))
        self.assertEqual(len(self.contacts()), 1)
        conn = keyed_store.connect(self.store, PASSWORD)
        try:
            self.assertEqual(conn.execute("SELECT count(*) FROM carddav_cards").fetchone()[0], 0)
        finally:
            conn.close()
        self.assertEqual(self.app.call("carddav_sync")["err"], "尚未连接通讯录")

    def test_the_commands_are_refused_while_locked(self):
        self.app.ok("lock")
        for cmd in ("carddav_get_account", "carddav_sync", "carddav_remove_account"):
            self.assertIn("err", self.app.call(cmd), cmd)


class RadicaleSync(SyncScenarios, StoreCase):
    server_class = Radicale

    def test_a_wrong_password_is_named(self):
        wrong = self.app.call("carddav_discover", url=self.server.url, username="alice", password="错的")
        self.assertEqual(wrong["err"], "用户名或密码错误")

    def test_a_user_without_address_books_is_told_so(self):
        none = self.app.call("carddav_discover", url=self.server.url, username="bob", password="bob-pw")
        self.assertEqual(none["err"], "没有找到通讯录")

    def test_an_expired_token_starts_over_without_duplicates(self):
        me = self.create(name="张三", company="一")
        self.connect()
        self.sync()
        href, _, _ = self.only_card()
        self.phone.put(self.book + "li.vcf", card("李四"))
        time.sleep(self.server.token_age + 1.5)
        # Radicale forgets old tokens when a newer one is made.
        self.edit_card(href, "ORG:一", "ORG:二")
        self.phone.request("REPORT", self.book,
                           '<?xml version="1.0"?><D:sync-collection xmlns:D="DAV:"><D:sync-token/>'
                           "<D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>",
                           {"Content-Type": "application/xml"})
        time.sleep(0.5)
        self.update(me, position="经理")
        reply = self.sync()
        self.assertEqual(reply["created_local"], 1)
        people = {c["name"]: c for c in self.contacts()}
        self.assertEqual(sorted(people), ["张三", "李四"])
        self.assertEqual((people["张三"]["company"], people["张三"]["position"]), ("二", "经理"))
        self.assertEqual(len(self.phone.hrefs(self.book)), 2)


class XandikosSync(SyncScenarios, StoreCase):
    server_class = Xandikos

    def test_a_card_without_uid_from_another_client_is_taken_and_given_one_when_written(self):
        self.phone.put(self.book + "no-uid.vcf", card("赵六", "TEL:13700000000", "X-OTHER:keep", uid=False))
        self.connect()
        self.assertEqual(self.sync(), counts(created_local=1))
        zhao = self.contacts()[0]
        self.assertEqual((zhao["name"], zhao["phone"]), ("赵六", "13700000000"))
        self.update(zhao, company="新公司")
        self.assertEqual(self.sync(), counts(updated_remote=1))
        _, text, _ = self.only_card()
        self.assertIn("UID:", text)
        self.assertIn("X-OTHER:keep", text)
        self.assertIn("ORG:新公司", text)

    def test_an_unknown_token_is_answered_500_and_the_sync_starts_over(self):
        self.create(name="张三")
        self.connect()
        self.sync()
        self.app.close()
        conn = keyed_store.connect(self.store, PASSWORD)
        try:
            conn.execute("UPDATE carddav_account SET sync_token = 'http://nonsense/token'")
        finally:
            conn.close()
        self.app = self.start()
        self.phone.put(self.book + "li.vcf", card("李四"))
        self.assertEqual(self.sync(), counts(created_local=1))
        self.assertEqual(sorted(c["name"] for c in self.contacts()), ["张三", "李四"])


if __name__ == "__main__":
    unittest.main()
