// import_records: the duplicate rule, the all-or-nothing transaction and the
// errors that name their list and position.
#include "db/import.hpp"

#include <gtest/gtest.h>

#include "commands/import_text.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

class ImportTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }
    json import(const json& data, bool dry_run = false) {
        return ok("import_records", json{{"data", data}, {"dry_run", dry_run}}.dump());
    }
    // Sends no dry_run, so a refusal here is that of a real import, and the row counts checked
    // after it show that nothing of the batch stayed.
    std::string refused(const json& data) { return err("import_records", json{{"data", data}}.dump()); }
    // skipped is one total over the three lists: importing again a notebook of 2 contacts, 1
    // relation and 2 interactions gives 5.
    static json counts(int contacts, int relations, int interactions, int skipped) {
        return {{"contacts", contacts}, {"relations", relations}, {"interactions", interactions}, {"skipped", skipped}};
    }
    // Reads through the list commands, so comparing two results also compares ids, times and row
    // order.
    json everything() {
        return {{"contacts", ok("get_contacts")},
                {"relations", ok("get_relations")},
                {"interactions", ok("get_interactions")}};
    }
};

// Names must be equal apart from outer spaces, and case counts. Beyond that an equal email is
// enough, even with phones 1 and 2; a phone or email that only one side has is no match; when
// neither side has one, the name decides.
TEST_F(ImportTest, DuplicateRule) {
    struct Case {
        json existing, incoming;
        bool skipped;
    };
    // Phones are compared by their digits: 138-0000 0000 and (138) 00000000 both come to
    // 13800000000.
    const Case cases[] = {
        {{{"name", "张三"}}, {{"name", "张三"}}, true},
        {{{"name", "张三"}}, {{"name", "李四"}}, false},
        {{{"name", "张三"}, {"phone", "138-0000 0000"}}, {{"name", "张三"}, {"phone", "(138) 00000000"}}, true},
        {{{"name", "张三"}, {"phone", "13800000000"}}, {{"name", "张三"}, {"phone", "13900000000"}}, false},
        {{{"name", "张三"}, {"phone", "13800000000"}}, {{"name", "张三"}}, false},
        {{{"name", "张三"}}, {{"name", "张三"}, {"email", "z@example.com"}}, false},
        {{{"name", "张三"}, {"email", "Z@Example.COM"}}, {{"name", "张三"}, {"email", "z@example.com"}}, true},
        {{{"name", "张三"}, {"email", "z@example.com"}, {"phone", "1"}},
         {{"name", "张三"}, {"email", "z@example.com"}, {"phone", "2"}},
         true},
        {{{"name", "张三"}, {"email", "a@example.com"}}, {{"name", "张三"}, {"phone", "13800000000"}}, false},
        {{{"name", "张三"}, {"phone", "13800000000"}}, {{"name", "张三 "}, {"phone", "13800000000"}}, true},
        {{{"name", "Grace"}}, {{"name", "grace"}}, false},
        // An item with an id is skipped only when that id exists.
        {{{"name", "张三"}}, {{"name", "张三"}, {"id", "new-id"}}, false},
    };
    for (const Case& c : cases) {
        // Leaves each case with one stored contact, so a skipped item gives a count of 1 and an
        // added one 2.
        exec("DELETE FROM contacts");
        ok("create_contact", json{{"req", c.existing}}.dump());
        json reply = import({{"contacts", {c.incoming}}});
        EXPECT_EQ(reply, c.skipped ? counts(0, 0, 0, 1) : counts(1, 0, 0, 0))
            << c.existing.dump() << " then " << c.incoming.dump();
        EXPECT_EQ(count("contacts"), c.skipped ? 1 : 2);
    }
}

// Phone 2 differs from phone 1 and is added; +1 reduces to the digit 1 and is skipped, as is the
// second 赵六, which has no phone or email to tell it apart. That makes 3 added and 2 skipped.
TEST_F(ImportTest, EarlierItemsOfTheBatchCountAsExisting) {
    json reply = import({{"contacts",
                          {{{"name", "王五"}, {"phone", "1"}},
                           {{"name", "王五"}, {"phone", "2"}},
                           {{"name", "王五"}, {"phone", "+1"}},
                           {{"name", "赵六"}},
                           {{"name", "赵六"}}}}});
    EXPECT_EQ(reply, counts(3, 0, 0, 2));
}

TEST_F(ImportTest, MissingFieldsAreMadeAsTheCreateCommandsMakeThem) {
    json reply = import({{"contacts", {{{"id", "c1"}, {"name", "甲"}}, {{"id", "c2"}, {"name", "乙"}}}},
                         {"relations", {{{"from_contact_id", "c1"}, {"to_contact_id", "c2"}}}},
                         {"interactions", {{{"contact_id", "c1"}}}}});
    EXPECT_EQ(reply, counts(2, 1, 1, 0));
    json contact = ok("get_contacts")[0];
    EXPECT_EQ(contact["phone"], "");
    EXPECT_EQ(contact["created_at"], contact["updated_at"]);
    EXPECT_TRUE(contact["avatar_color"].get<std::string>().starts_with("#"));
    json relation = ok("get_relations")[0];
    EXPECT_EQ(relation["relation_type"], "朋友");
    // 36 characters is the length of a UUID in text form: 32 hex digits and 4 hyphens.
    EXPECT_EQ(relation["id"].get<std::string>().size(), 36u);
    json interaction = ok("get_interactions")[0];
    EXPECT_EQ(interaction["interaction_type"], "见面");
    EXPECT_EQ(interaction["date"], interaction["created_at"]);
}

TEST_F(ImportTest, TheExportReadBackIsTheSameNotebook) {
    json a = ok("create_contact", R"({"req":{"name":"张三","phone":"138","tags":"朋友, 同事","notes":"一\n二"}})");
    json b = ok("create_contact", R"({"req":{"name":"张三"}})");
    // A chosen colour shows whether the import keeps the stored value or makes a new one.
    ok("update_contact", json{{"req", {{"id", b["id"]}, {"name", "张三"}, {"avatar_color", "#ff9500"}}}}.dump());
    ok("create_relation", json{{"req", {{"from_contact_id", a["id"]}, {"to_contact_id", b["id"]}}}}.dump());
    ok("create_interaction", json{{"req", {{"contact_id", a["id"]}, {"date", ""}}}}.dump());
    ok("create_interaction", json{{"req", {{"contact_id", b["id"]}, {"date", "2024-05-06"}}}}.dump());
    const json before = everything();
    const json exported = json::parse(ok("export_data").get<std::string>());
    exec("DELETE FROM contacts");
    // Deleting the contacts takes their relations and interactions along, so the import below
    // starts from an empty notebook.
    ASSERT_EQ(count("relations") + count("interactions"), 0);

    EXPECT_EQ(import(exported), counts(2, 1, 2, 0));
    EXPECT_EQ(everything(), before);
    // The same file again adds nothing.
    EXPECT_EQ(import(exported), counts(0, 0, 0, 5));
    EXPECT_EQ(everything(), before);
}

TEST_F(ImportTest, ADryRunCountsTheSameAndWritesNothing) {
    ok("create_contact", R"({"req":{"name":"甲"}})");
    // 甲 is skipped by name and 乙 is new. The interaction names id b, which exists only in this
    // batch, so the dry run has to accept it although no such contact stays stored.
    const json data = {{"contacts", {{{"name", "甲"}}, {{"name", "乙"}, {"id", "b"}}}},
                       {"interactions", {{{"contact_id", "b"}, {"content", "见了一面"}}}}};
    EXPECT_EQ(import(data, true), counts(1, 0, 1, 1));
    EXPECT_EQ(count("contacts"), 1);
    EXPECT_EQ(count("interactions"), 0);
    // Equal counts also show that the dry run left nothing behind: a stored b would now be
    // skipped.
    EXPECT_EQ(import(data), counts(1, 0, 1, 1));
    EXPECT_EQ(count("contacts"), 2);
    EXPECT_EQ(count("interactions"), 1);
}

TEST_F(ImportTest, DryRunMayBeLeftOut) {
    EXPECT_EQ(ok("import_records", R"({"data":{"contacts":[{"name":"甲"}]}})"), counts(1, 0, 0, 0));
    EXPECT_EQ(ok("import_records", R"({"data":{}})"), counts(0, 0, 0, 0));
    EXPECT_EQ(count("contacts"), 1);
}

// Positions count from 1 within each list and include skipped items: in the first case the second
// good repeats id a, which is no error, so the missing name is reported at item 3.
TEST_F(ImportTest, TheFirstInvalidItemRejectsTheWholeBatch) {
    ok("create_contact", R"({"req":{"name":"已有"}})");
    const json good = {{"name", "甲"}, {"id", "a"}};
    const std::pair<json, std::string> cases[] = {
        {{{"contacts", {good, good, {{"phone", "1"}}}}}, "第 3 个联系人: 缺少姓名"},
        {{{"contacts", {{{"name", "  "}}}}}, "第 1 个联系人: 缺少姓名"},
        {{{"contacts", {{{"name", 5}}}}}, "第 1 个联系人: 姓名不是文本"},
        {{{"contacts", {good, {{"name", "乙"}, {"phone", 138}}}}}, "第 2 个联系人: 电话不是文本"},
        {{{"contacts", {good, "乙"}}}, "第 2 个联系人: 不是一条记录"},
        {{{"contacts", "甲"}}, "联系人不是列表"},
        {{{"contacts", {good}}, {"relations", {{{"from_contact_id", "a"}, {"to_contact_id", "ghost"}}}}},
         "第 1 个关系: 找不到联系人 ghost"},
        {{{"contacts", {good}}, {"relations", {{{"from_contact_id", "a"}}}}}, "第 1 个关系: 缺少联系人 B"},
        {{{"contacts", {good}}, {"interactions", {{{"contact_id", "a"}}, {{"contact_id", "a"}, {"date", 20240506}}}}},
         "第 2 条互动记录: 日期不是文本"},
        {{{"interactions", {{{"contact_id", "nobody"}}}}}, "第 1 条互动记录: 找不到联系人 nobody"},
        // In list order: the relation's problem comes before the interaction's.
        {{{"contacts", {good}},
          {"relations", {{{"from_contact_id", "x"}, {"to_contact_id", "a"}}}},
          {"interactions", {{{"contact_id", 1}}}}},
         "第 1 个关系: 找不到联系人 x"},
    };
    for (const auto& [data, text] : cases) {
        EXPECT_EQ(refused(data), text) << data.dump();
        // Only 已有 may remain: 甲 comes before the faulty item in several of these batches and must
        // be undone with the rest of its batch.
        EXPECT_EQ(count("contacts"), 1) << data.dump();
        EXPECT_EQ(count("relations") + count("interactions"), 0) << data.dump();
    }
    // A list in place of the data object fails while the arguments are decoded, so the message is
    // about the argument and names no item.
    EXPECT_EQ(err("import_records", R"({"data":[]})"),
              "invalid args `data` for command `import_records`: invalid type: sequence, expected struct ImportData");
}

TEST_F(ImportTest, RelationsMayNameContactsOfTheBatchOrOfTheStore) {
    std::string old = ok("create_contact", R"({"req":{"name":"旧"}})")["id"];
    json reply = import({{"contacts", {{{"id", "n"}, {"name", "新"}}}},
                         {"relations", {{{"from_contact_id", old}, {"to_contact_id", "n"}, {"relation_type", ""}}}}});
    EXPECT_EQ(reply, counts(1, 1, 0, 0));
    // Empty text was given, so it is kept; 朋友 is filled in only where the field is missing.
    EXPECT_EQ(ok("get_relations")[0]["relation_type"], "");
}

// Only digits remain of a phone, and the country code stays, so a number with +86 and the same
// number without it give different keys. 无 has no digits, so its key is empty.
TEST(ImportKeys, PhoneAndEmailKeys) {
    EXPECT_EQ(db::phone_key("+86 (138) 0000-0000"), "8613800000000");
    EXPECT_EQ(db::phone_key("无"), "");
    EXPECT_EQ(db::email_key("  Zhang.San@Example.COM "), "zhang.san@example.com");
}

}  // namespace
}  // namespace kinloom::testing

namespace kinloom::testing {
namespace {

// The arguments' text is read quickly when it is plain; whatever it reads
// must mean exactly what the usual decoding makes of it, and whatever it
// does not read falls back to that decoding.
class ImportTextTest : public ImportTest {};

TEST_F(ImportTextTest, TheQuickReadingAgreesWithTheUsualDecoding) {
    // The flag says whether read_import_args takes the text itself. The unknown contact ghost is
    // still read quickly and refused later by the import, while an empty name, a number as phone,
    // a lone surrogate, trailing text or an unknown list is left to the usual decoding.
    const std::pair<std::string, bool> cases[] = {
        {R"({"data":{"contacts":[{"name":"甲","id":"a","phone":null,"extra":"x"},{"name":"\u4e59\n\"2\"","id":""}],)"
         R"("relations":[{"from_contact_id":"a","to_contact_id":"a","relation_type":""}],)"
         R"("interactions":[{"contact_id":"a","content":"\ud83d\ude00 \/\\\t","date":null}]},"dry_run":false})",
         true},
        {R"( { "dry_run" : null , "data" : { "contacts" : [ ] , "relations" : null } } )", true},
        {R"({"data":{"contacts":[{"name":"甲"},{"name":"甲"}]},"dry_run":true})", true},
        {R"({"data":{"contacts":[{"name":""}]}})", false},
        {R"({"data":{"contacts":[{"name":"甲","phone":138}]}})", false},
        {R"({"data":{"interactions":[{"contact_id":"ghost"}]}})", true},
        {R"({"data":{"contacts":[{"name":"甲"}]},"dry_run":1})", false},
        {R"({"data":{"contacts":[{"name":"\ud800"}]}})", false},
        {R"({"data":{"contacts":[{"name":"甲"}]}} x)", false},
        {R"({"data":{"people":[]}})", false},
        {R"({"dry_run":true})", false},
    };
    for (const auto& [text, quick] : cases) {
        EXPECT_EQ(read_import_args(text).has_value(), quick) << text;
        TempDir other;
        auto opened = Database::open(other.file("kinloom.db"), testing::test_key());
        ASSERT_TRUE(opened) << opened.error().diagnostic();
        AppState usual(std::move(*opened));
        usual.set_data_key(DataKey(std::array<std::uint8_t, 32>{}));
        // The second store is new in each round, so the first is emptied to start with no contacts
        // as well.
        exec("DELETE FROM contacts");
        Reply by_text = invoke(*state, "import_records", std::string_view(text));
        // With exceptions off, broken text gives a discarded value. There is then no tree to pass,
        // so both states get the text and need only agree on the error.
        json parsed = json::parse(text, nullptr, false);
        Reply by_tree = parsed.is_discarded() ? invoke(usual, "import_records", std::string_view(text))
                                              : invoke(usual, "import_records", parsed);
        EXPECT_EQ(by_text.ok, by_tree.ok) << text;
        EXPECT_EQ(by_text.json, by_tree.json) << text;
        // Only names are compared, because ids and times made for missing fields can differ
        // between the two stores.
        auto names = [](AppState& s) {
            json all = json::parse(invoke(s, "get_contacts", std::string_view("{}")).json);
            json out = json::array();
            for (const json& c : all) out.push_back(c["name"]);
            return out;
        };
        EXPECT_EQ(names(*state), names(usual)) << text;
    }
}

TEST_F(ImportTextTest, TheGateStillApplies) {
    state->lock();
    // The same arguments succeed in DryRunMayBeLeftOut; here the lock alone makes the difference,
    // and it must refuse before a row is written.
    EXPECT_EQ(err("import_records", R"({"data":{"contacts":[{"name":"甲"}]}})"), "应用已锁定");
    EXPECT_EQ(count("contacts"), 0);
}

}  // namespace
}  // namespace kinloom::testing
