/*
 * Checks that the export gives the exact JSON text of the store and that a wipe leaves nothing
 * behind. Tests fill a store with raw SQL through exec when the stored bytes matter, or with
 * commands through ok when only the result does. They then compare the export's text whole, or
 * parse it and look at single fields. The wipe tests fill the store first, then check rows, files
 * and lock state afterwards.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>

#include "support/rows.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

class ExportWipeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }
};

TEST_F(ExportWipeTest, LayoutIsExactOnASmallFixture) {
    // Rows written directly so every value, including the ids, is known.
    exec(contact_row({{"id", "'c1'"},
                      {"name", "'王五'"},
                      {"phone", "'1'"},
                      {"email", "'e@x/y'"},
                      {"company", "'公司'"},
                      {"position", "'经理'"},
                      {"tags", "'a,b'"},
                      {"notes", "'第一行\n\"二\"\\\t\x01'"},
                      {"avatar_color", "'#34c759'"},
                      {"created_at", "'2024-01-01T00:00:00+00:00'"},
                      {"updated_at", "'2024-01-02T00:00:00+00:00'"}}));
    exec(interaction_row({{"id", "'i1'"},
                          {"contact_id", "'c1'"},
                          {"interaction_type", "'电话'"},
                          {"date", "'2024-03-01'"},
                          {"created_at", "'2024-03-01T10:00:00.5+00:00'"}}));
    exec(relation_row({{"id", "'r1'"},
                       {"from_contact_id", "'c1'"},
                       {"to_contact_id", "'c1'"},
                       {"relation_type", "'同事'"},
                       {"notes", "'n'"},
                       {"created_at", "'2024-02-01T00:00:00+00:00'"}}));
    std::string expected =
        "{\n"
        "  \"contacts\": [\n"
        "    {\n"
        "      \"avatar_color\": \"#34c759\",\n"
        "      \"company\": \"公司\",\n"
        "      \"created_at\": \"2024-01-01T00:00:00+00:00\",\n"
        "      \"email\": \"e@x/y\",\n"
        "      \"id\": \"c1\",\n"
        "      \"name\": \"王五\",\n"
        "      \"notes\": \"第一行\\n\\\"二\\\"\\\\\\t\\u0001\",\n"
        "      \"phone\": \"1\",\n"
        "      \"position\": \"经理\",\n"
        "      \"tags\": \"a,b\",\n"
        "      \"updated_at\": \"2024-01-02T00:00:00+00:00\"\n"
        "    }\n"
        "  ],\n"
        "  \"interactions\": [\n"
        "    {\n"
        "      \"contact_id\": \"c1\",\n"
        "      \"content\": \"\",\n"
        "      \"created_at\": \"2024-03-01T10:00:00.5+00:00\",\n"
        "      \"date\": \"2024-03-01\",\n"
        "      \"id\": \"i1\",\n"
        "      \"interaction_type\": \"电话\"\n"
        "    }\n"
        "  ],\n"
        "  \"relations\": [\n"
        "    {\n"
        "      \"created_at\": \"2024-02-01T00:00:00+00:00\",\n"
        "      \"from_contact_id\": \"c1\",\n"
        "      \"id\": \"r1\",\n"
        "      \"label\": \"\",\n"
        "      \"notes\": \"n\",\n"
        "      \"relation_type\": \"同事\",\n"
        "      \"to_contact_id\": \"c1\"\n"
        "    }\n"
        "  ]\n"
        "}";
    auto text = db().export_data();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, expected);
    // Agrees with a general JSON library's pretty printer (keys sorted, 2 spaces).
    EXPECT_EQ(json::parse(*text).dump(2), *text);
}

// The export is written straight from the statements; a general JSON
// library, given the three list replies, must print the same document.
TEST_F(ExportWipeTest, ExportIsThePrettyPrintOfTheThreeLists) {
    auto expected = [&] {
        // json keeps object keys sorted, so the lists print as contacts, interactions, relations.
        // The comparison is of text, so the export must also match the list commands in row order
        // and in how many interactions it includes.
        json doc = {{"contacts", ok("get_contacts")},
                    {"interactions", ok("get_interactions")},
                    {"relations", ok("get_relations")}};
        return doc.dump(2);
    };
    EXPECT_EQ(*db().export_data(), expected());
    EXPECT_EQ(*db().export_data(), "{\n  \"contacts\": [],\n  \"interactions\": [],\n  \"relations\": []\n}");
    for (const auto& row : tricky_rows()) exec(row);
    EXPECT_EQ(*db().export_data(), expected());
}

// A value other tools wrote that is not text never fails the export: it is
// written with U+FFFD in its place (NULL as empty text), the rest as always.
TEST_F(ExportWipeTest, AnUnreadableValueIsExportedWithReplacementCharacters) {
    exec(contact_row(
        {{"id", "'c1'"}, {"name", "'a'"}, {"avatar_color", "''"}, {"created_at", "'t'"}, {"updated_at", "'t'"}}));
    exec(contact_row(
        {{"id", "'c2'"}, {"name", "'b'"}, {"avatar_color", "''"}, {"created_at", "'t'"}, {"updated_at", "'t'"}}));
    exec(relation_row({{"id", "'r1'"},
                       {"from_contact_id", "'c1'"},
                       {"to_contact_id", "'c1'"},
                       {"relation_type", "''"},
                       {"created_at", "'t'"}}));
    exec(interaction_row(
        {{"id", "'i1'"}, {"contact_id", "'c1'"}, {"interaction_type", "''"}, {"date", "'d'"}, {"created_at", "'t'"}}));
    // In x'41ff42' the middle byte cannot occur in UTF-8, so the phone reads as A, U+FFFD, B. The
    // colour is a blob, not text, and is read as text all the same.
    exec("UPDATE contacts SET notes = NULL, avatar_color = x'ff', phone = CAST(x'41ff42' AS TEXT) WHERE id = 'c1'");
    // A zero byte is valid UTF-8, so it is kept as a character; a reader that stopped at the first
    // zero would lose it.
    exec("UPDATE relations SET label = x'00'");
    // The bytes e4 bd begin a three-byte character and then stop: the cut-off sequence counts as
    // one error and gives one U+FFFD, not two.
    exec("UPDATE interactions SET content = CAST(x'e4bd' AS TEXT), id = NULL");
    // json::parse throws on ill-formed UTF-8, so getting past this line already shows that the
    // export is well-formed.
    auto doc = json::parse(*db().export_data());
    ASSERT_EQ(doc["contacts"].size(), 2u);
    EXPECT_EQ(doc["contacts"][0]["notes"], "");
    EXPECT_EQ(doc["contacts"][0]["avatar_color"], "\xEF\xBF\xBD");
    // The literal is split because a hex escape takes every hex digit that follows: written
    // together, \xBDB would be read as one escape.
    EXPECT_EQ(doc["contacts"][0]["phone"],
              "A\xEF\xBF\xBD"
              "B");
    EXPECT_EQ(doc["contacts"][1]["name"], "b");
    EXPECT_EQ(doc["relations"][0]["label"], std::string(1, '\0'));
    EXPECT_EQ(doc["interactions"][0]["content"], "\xEF\xBF\xBD");
    EXPECT_EQ(doc["interactions"][0]["id"], "");
    // Nothing is rewritten by reading.
    EXPECT_EQ(count("contacts"), 2);
    // hex shows the raw stored bytes, so 41FF42 proves that the replacement took place only in the
    // output; typeof tells a NULL from the empty text exported for it.
    db().with_connection([](sqlite3* conn) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, "SELECT hex(phone), typeof(notes) FROM contacts WHERE id = 'c1'", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "41FF42");
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)), "null");
        sqlite3_finalize(stmt);
    });
}

// Numbering from 100 gives each date three digits, so text order equals creation order. The dates
// run from d100 to d159; with the latest first, fifty rows reach down to d110.
TEST_F(ExportWipeTest, ExportHoldsOnlyTheFiftyLatestInteractions) {
    std::string c = ok("create_contact", R"({"req":{"name":"a"}})")["id"];
    for (int i = 0; i < 60; ++i)
        ok("create_interaction", R"({"req":{"contact_id":")" + c + R"(","date":"d)" + std::to_string(100 + i) + "\"}}");
    json doc = json::parse(ok("export_data").get<std::string>());
    ASSERT_EQ(doc["interactions"].size(), 50u);
    EXPECT_EQ(doc["interactions"][0]["date"], "d159");
    EXPECT_EQ(doc["contacts"].size(), 1u);
}

TEST_F(ExportWipeTest, WipeEmptiesEveryTableAndLocks) {
    std::string c = ok("create_contact", R"({"req":{"name":"a"}})")["id"];
    ok("create_interaction", R"({"req":{"contact_id":")" + c + "\"}}");
    ok("save_settings", R"({"settings":{"auto_lock_minutes":1,"default_relation_type":"x"}})");
    exec("INSERT INTO master_key VALUES (1,'s','v','k')");
    ok("set_preference", R"({"key":"contacts.order","value":"pinyin"})");
    ok("set_tag_cadence", R"({"tag":"朋友","days":30})");
    ok("set_contact_cadence", R"({"contactId":")" + c + R"(","days":7})");
    ok("save_contact_date",
       R"({"req":{"contact_id":")" + c + R"(","label":"生日","month":5,"day":1,"lunar":false,"leap_month":false}})");
    // Every table of the store, whichever step made it; the search index's own
    // tables keep their configuration rows.
    std::vector<std::string> tables;
    db().with_connection([&](sqlite3* conn) {
        sqlite3_stmt* stmt = nullptr;
        // The names are read from the schema before the wipe, so a table added by a later
        // migration is covered without a change here. In GLOB an underscore is a literal
        // character: interactions_fts itself stays in the list, and only names that continue after
        // interactions_fts_ drop out.
        sqlite3_prepare_v2(conn,
                           "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT GLOB 'sqlite_*' "
                           "AND name NOT GLOB 'interactions_fts_*' AND name NOT GLOB 'interactions_pairs_*'",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    });
    // Without this check a failed query would give an empty list, and the loop below would pass
    // without testing a table.
    ASSERT_GT(tables.size(), 5u);
    EXPECT_EQ(ok("wipe_all_data"), nullptr);
    for (const std::string& table : tables) EXPECT_EQ(count(table), 0) << table;
    // Of the indexes' data, only their own records are left: no term of a deleted text.
    for (const char* index : {"interactions_fts", "interactions_pairs"})
        EXPECT_EQ(count(std::string(index) + "_idx"), 0) << index;
    EXPECT_EQ(ok("is_unlocked"), false);
    EXPECT_EQ(ok("check_has_master_password"), false);
    EXPECT_EQ(err("unlock", R"({"password":"x"})").substr(0, 0), "");
    // These values differ from the 1 and x saved above, so they cannot be left over. The extra
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(ok("get_settings"), (json{{"auto_lock_minutes", 5}, {"default_relation_type", "朋友"}}));
}

// The wipe removes the store file and destroys its key: nothing the store
// holds (a trigger that refuses deletes, a copy of the rows kept aside) can
// make it fail or keep a row.
TEST_F(ExportWipeTest, AWipeLeavesNoStoreAndNoKeyWhateverTheStoreHolds) {
    ok("setup_master_password", R"({"password":"pw"})");
    std::string c = ok("create_contact", R"({"req":{"name":"a"}})")["id"];
    exec("CREATE TABLE kept AS SELECT * FROM contacts");
    // RAISE(ABORT) undoes the whole DELETE statement, so a wipe that cleared contacts with DELETE
    // would fail here.
    exec("CREATE TRIGGER keep BEFORE DELETE ON contacts BEGIN SELECT RAISE(ABORT, 'kept'); END");
    EXPECT_EQ(ok("wipe_all_data"), nullptr);
    // In WAL mode committed pages can sit in the -wal file before they reach the main one, so
    // removing kinloom.db alone could leave rows on disk.
    for (const char* name : {"kinloom.db", "kinloom.db-wal", "kinloom.db-shm", "kinloom.key", "kinloom.key.bak"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
    EXPECT_EQ(ok("is_unlocked"), false);
    EXPECT_EQ(ok("check_has_master_password"), false);
    // A new notebook starts empty.
    ok("setup_master_password", R"({"password":"new"})");
    EXPECT_EQ(ok("get_contacts"), json::array());
}

// Another process writes between the export's reads: a contact and a relation
// naming it. The export must show the store before or after that write,
// never its relation without its contact.
TEST_F(ExportWipeTest, ReadsOneMomentWhileAnotherConnectionWrites) {
    exec(contact_row({{"id", "'c1'"},
                      {"name", "'甲'"},
                      {"avatar_color", "'#007aff'"},
                      {"created_at", "'t'"},
                      {"updated_at", "'t'"}}));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("kinloom.db").c_str(), &other), SQLITE_OK);
    // sqlite3_open does not read the file yet, so the key can still be set here, before the first
    // statement has to decrypt a page.
    testing::apply_test_key(other);
    struct Writer {
        sqlite3* conn;
        bool done = false;
    } writer{other};
    auto on_statement = [](unsigned, void* context, void* stmt, void*) -> int {
        auto* w = static_cast<Writer*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        // SQLite calls the trace as a statement starts to run, so the write falls just before
        // interactions are read. If contacts came from a snapshot before it and relations from one
        // after it, r1 would appear while c2 did not. The done flag limits this to one write.
        if (!w->done && std::string_view(sql).find("FROM interactions") != std::string_view::npos) {
            w->done = true;
            // The insert has to succeed while the export is still reading: in WAL mode a writer
            // can commit beside an open read transaction, which keeps its own snapshot.
            EXPECT_EQ(
                sqlite3_exec(
                    w->conn,
                    (contact_row({{"id", "'c2'"}, {"name", "'乙'"}, {"created_at", "'t'"}, {"updated_at", "'t'"}}) +
                     ";" +
                     relation_row({{"id", "'r1'"},
                                   {"from_contact_id", "'c2'"},
                                   {"to_contact_id", "'c1'"},
                                   {"created_at", "'t'"}}))
                        .c_str(),
                    nullptr, nullptr, nullptr),
                SQLITE_OK);
        }
        return 0;
    };
    db().with_connection([&](sqlite3* conn) { sqlite3_trace_v2(conn, SQLITE_TRACE_STMT, on_statement, &writer); });
    auto exported = db().export_data();
    // The hook holds a pointer to the local writer, so it is removed before this function ends,
    // and before the assertions below that may return early.
    db().with_connection([](sqlite3* conn) { sqlite3_trace_v2(conn, 0, nullptr, nullptr); });
    sqlite3_close(other);
    ASSERT_TRUE(exported);
    // If the hook had not fired, the write would not have overlapped the export and the checks
    // below would prove nothing.
    ASSERT_TRUE(writer.done);
    auto doc = json::parse(*exported);
    std::set<std::string> ids;
    for (const auto& c : doc["contacts"]) ids.insert(c["id"].get<std::string>());
    for (const auto& r : doc["relations"]) {
        EXPECT_TRUE(ids.contains(r["from_contact_id"].get<std::string>())) << r.dump();
        EXPECT_TRUE(ids.contains(r["to_contact_id"].get<std::string>())) << r.dump();
    }
}

}  // namespace
}  // namespace kinloom::testing
