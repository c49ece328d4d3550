// The list commands stream their replies from the statements; the records
// (db::read_all, append_json) serve every other reply. Both must give the
// same bytes, and fail with the same error on a row they cannot read.
#include <gtest/gtest.h>

#include "db/rows.hpp"
#include "json_writer.hpp"
#include "support/rows.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

class ListJsonTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }

    // Rows written by other means, with every character the encoder must treat.
    void fill() {
        for (const auto& row : tricky_rows()) exec(row);
    }

    // The reply the records would give: the command's statement mapped by
    // read_all and encoded by append_json.
    template <class Record>
    Reply records_of(std::string_view sql, const std::optional<std::string>& bound = std::nullopt) {
        return db().with_connection([&](sqlite3* conn) {
            auto stmt = db::Statement::prepare(conn, sql);
            if (!stmt) return Reply{false, json_out::quote(stmt.error().message())};
            if (bound) {
                if (auto ok = stmt->bind(1, *bound); !ok) return Reply{false, json_out::quote(ok.error().message())};
            }
            auto rows = db::read_all<Record>(*stmt);
            if (!rows) return Reply{false, json_out::quote(rows.error().message())};
            std::string out;
            append_json(out, *rows);
            return Reply{true, out};
        });
    }

    Reply from_records(const std::string& command, const std::optional<std::string>& contact_id) {
        if (command == "get_contacts") return records_of<Contact>(db::kSelectContacts);
        if (command == "get_relations") return records_of<Relation>(db::kSelectRelations);
        if (!contact_id) return records_of<Interaction>(db::kSelectLatestInteractions);
        return records_of<Interaction>(db::kSelectInteractionsOfContact, contact_id);
    }

    // Returns how many of the replies were errors.
    int expect_same_replies() {
        int failed = 0;
        const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases = {
            {"get_contacts", "{}", std::nullopt},
            {"get_relations", "{}", std::nullopt},
            {"get_interactions", "{}", std::nullopt},
            {"get_interactions", R"({"contactId":"c1"})", "c1"},
            {"get_interactions", R"({"contactId":""})", ""},
        };
        for (const auto& [command, args, contact_id] : cases) {
            Reply streamed = call(command, args);
            Reply records = from_records(command, contact_id);
            EXPECT_EQ(streamed.ok, records.ok) << command << args;
            EXPECT_EQ(streamed.json, records.json) << command << args;
            failed += !streamed.ok;
        }
        return failed;
    }
};

TEST_F(ListJsonTest, StreamedRepliesEqualTheRecordsEncodedByteForByte) {
    EXPECT_EQ(expect_same_replies(), 0);  // empty lists
    fill();
    EXPECT_EQ(expect_same_replies(), 0);
    EXPECT_EQ(ok("get_contacts").size(), 3u);
    EXPECT_EQ(ok("get_interactions", R"({"contactId":"c1"})").size(), 2u);
}

// One bad value never hides the notebook: both paths read it with U+FFFD
// in place of each ill-formed sequence (NULL as empty text), the same bytes.
TEST_F(ListJsonTest, AnUnreadableValueReadsWithReplacementCharactersOnBothPaths) {
    fill();
    const std::tuple<const char*, const char*, const char*, std::string> damage[] = {
        {"UPDATE contacts SET phone = NULL WHERE id = 'c2'", "get_contacts", "phone", ""},
        {"UPDATE contacts SET name = CAST(x'e5bca0ff' AS TEXT) WHERE id = 'c2'", "get_contacts", "name",
         "张\xEF\xBF\xBD"},
        {"UPDATE relations SET label = x'ff00' WHERE id = 'r2'", "get_relations", "label",
         std::string("\xEF\xBF\xBD") + '\0'},
        {"UPDATE relations SET notes = CAST(x'c328' AS TEXT) WHERE id = 'r2'", "get_relations", "notes",
         "\xEF\xBF\xBD("},
        {"UPDATE interactions SET content = CAST(x'eda080' AS TEXT) WHERE id = 'i2'", "get_interactions", "content",
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& [sql, command, field, shown] : damage) {
        SCOPED_TRACE(sql);
        exec("SAVEPOINT damage");
        exec(sql);
        EXPECT_EQ(expect_same_replies(), 0);
        bool found = false;
        for (const auto& row : ok(command)) found = found || row[field] == shown;
        EXPECT_TRUE(found) << ok(command).dump();
        exec("ROLLBACK TO damage");
        exec("RELEASE damage");
    }
}

// The reads added since stay as lenient: a bad name, type, tag or label
// shows as U+FFFD in the person's dates, the reminders, the graph and the
// activity charts instead of failing them.
TEST_F(ListJsonTest, TheNewerReadsShowABadValueToo) {
    fill();
    exec("UPDATE contacts SET name = CAST(x'e5bca0ff' AS TEXT), tags = CAST(x'ff' AS TEXT) WHERE id = 'c2'");
    exec("UPDATE relations SET relation_type = CAST(x'c328' AS TEXT) WHERE id = 'r2'");
    exec("UPDATE interactions SET interaction_type = CAST(x'fe' AS TEXT), date = '2024-05-08' WHERE id = 'i2'");
    exec("INSERT INTO contact_dates VALUES ('d1', 'c2', CAST(x'ff' AS TEXT), 5, 10, NULL, 0, 0, '2024-01-01')");
    exec("INSERT INTO contact_cadence VALUES ('c2', 7, '2024-01-01')");
    exec("INSERT INTO tag_cadence VALUES (CAST(x'ff' AS TEXT), 30, '2024-01-01')");
    const std::pair<const char*, const char*> reads[] = {
        {"get_contact_dates", R"({"contactId":"c2"})"},
        {"get_reminders", R"({"today":"2024-05-01"})"},
        {"get_tag_cadences", "{}"},
        {"get_graph", R"({"contactId":null,"depth":1})"},
        {"get_graph", R"({"contactId":"c2","depth":2})"},
        {"get_activity", R"({"today":"2024-05-31"})"},
    };
    for (const auto& [command, args] : reads) {
        Reply reply = call(command, args);
        EXPECT_TRUE(reply.ok) << command << ": " << reply.json;
        EXPECT_NE(reply.json.find("\xEF\xBF\xBD"), std::string::npos) << command << ": " << reply.json;
    }
}

// The user is told once how many records hold such values.
TEST_F(ListJsonTest, TheNoticeNamesTheUnreadableRecordsOnce) {
    fill();
    EXPECT_EQ(call("take_read_notice").json, "null");
    exec("UPDATE contacts SET name = CAST(x'ff' AS TEXT) WHERE id = 'c2'");
    exec("UPDATE relations SET label = x'ff00', notes = x'fe' WHERE id = 'r2'");
    exec("UPDATE interactions SET content = NULL WHERE id = 'i2'");  // empty text: nothing lost
    EXPECT_EQ(ok("take_read_notice"), "有 2 条记录含有无法读取的字符，已用 \xEF\xBF\xBD 代替");
    EXPECT_EQ(call("take_read_notice").json, "null");
    exec("UPDATE interactions SET content = x'ff' WHERE id = 'i1'");
    EXPECT_EQ(ok("take_read_notice"), "有 3 条记录含有无法读取的字符，已用 \xEF\xBF\xBD 代替");
    state->lock();
    EXPECT_EQ(err("take_read_notice"), "应用已锁定");
}

}  // namespace
}  // namespace kinloom::testing
