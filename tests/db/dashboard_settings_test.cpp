/*
 * Checks the dashboard summary and the stored settings, each on a temporary, unlocked store. The
 * dashboard tests fill the store through commands and compare the counts, the recent interactions
 * and the tag tallies. The settings tests go through the commands and also write rows by SQL, to
 * reach states that saving would not produce, and then read the values back directly from the
 * database.
 */
#include <gtest/gtest.h>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

class DashboardTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }
    // `dump` adds the quotes and escapes, so the tags may hold any valid text.
    std::string contact(const std::string& tags) {
        return ok("create_contact", R"({"req":{"name":"n","tags":)" + json(tags).dump() + "}}")["id"];
    }
};

TEST_F(DashboardTest, EmptyStore) {
    // Compares the raw reply, which fixes the order of the keys as well as the values.
    EXPECT_EQ(
        call("get_dashboard").json,
        R"({"contact_count":0,"relation_count":0,"interaction_count":0,"recent_interactions":[],"tag_stats":[]})");
}

TEST_F(DashboardTest, CountsRecentAndTags) {
    std::string first = contact("朋友,同事,VIP");
    contact("朋友, 同事, VIP");
    contact("VIP,,VIP");
    contact(" , ");
    // A relation from a contact to itself is accepted and counted.
    ok("create_relation", R"({"req":{"from_contact_id":")" + first + R"(","to_contact_id":")" + first + "\"}}");
    // Days 10 to 21 make twelve interactions, two more than the list shows. The newest ten are
    // therefore 21 down to 12.
    for (int day = 10; day < 22; ++day)
        ok("create_interaction",
           R"({"req":{"contact_id":")" + first + R"(","date":"2024-05-)" + std::to_string(day) + "\"}}");

    json d = ok("get_dashboard");
    EXPECT_EQ(d["contact_count"], 4);
    EXPECT_EQ(d["relation_count"], 1);
    EXPECT_EQ(d["interaction_count"], 12);
    ASSERT_EQ(d["recent_interactions"].size(), 10u);
    EXPECT_EQ(d["recent_interactions"][0]["date"], "2024-05-21");
    EXPECT_EQ(d["recent_interactions"][9]["date"], "2024-05-12");
    ASSERT_EQ(d["tag_stats"].size(), 3u);
    // One each from the first two contacts and two from the third; the contact with only a comma
    // and spaces adds no tag.
    EXPECT_EQ(d["tag_stats"][0], (json{{"tag", "VIP"}, {"count", 4}}));
    // Both remaining tags have count 2, so they are compared as a set and their order stays open.
    std::set<std::string> rest = {d["tag_stats"][1]["tag"], d["tag_stats"][2]["tag"]};
    EXPECT_EQ(rest, (std::set<std::string>{"朋友", "同事"}));
    EXPECT_EQ(d["tag_stats"][1]["count"], 2);
}

class SettingsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }
};

TEST_F(SettingsTest, FallbackUntilSavedAndNoRowCreated) {
    EXPECT_EQ(ok("get_settings"), (json{{"auto_lock_minutes", 5}, {"default_relation_type", "朋友"}}));
    // Reading the fallback must not write it, so the table is still empty.
    EXPECT_EQ(count("settings"), 0);
    ok("save_settings", R"({"settings":{"auto_lock_minutes":-1,"default_relation_type":""}})");
    // Saved values are not corrected: a negative number and an empty type come back as given.
    EXPECT_EQ(call("get_settings").json, R"({"auto_lock_minutes":-1,"default_relation_type":""})");
    // The largest 32-bit signed value must survive the round trip.
    ok("save_settings", R"({"settings":{"auto_lock_minutes":2147483647,"default_relation_type":"同事"}})");
    EXPECT_EQ(db().get_settings(), (AppSettings{2147483647, "同事"}));
    EXPECT_EQ(count("settings"), 1);
}

TEST_F(SettingsTest, UnreadableRowsGiveBothFallbacks) {
    // Each row spoils one column and leaves the other readable: a number beyond 32 bits, a NULL, a
    // text, a blob or a fraction.
    const char* rows[] = {
        "INSERT OR REPLACE INTO settings VALUES (1, 3000000000, 'x')",
        "INSERT OR REPLACE INTO settings VALUES (1, 7, NULL)",
        "INSERT OR REPLACE INTO settings VALUES (1, NULL, 'x')",
        "INSERT OR REPLACE INTO settings VALUES (1, 'seven', 'x')",
        "INSERT OR REPLACE INTO settings VALUES (1, 7, x'41')",
        "INSERT OR REPLACE INTO settings VALUES (1, 7.5, 'x')",
    };
    for (const char* sql : rows) {
        exec(sql);
        // One bad column discards both, so the 7 or the 'x' beside it is not used.
        EXPECT_EQ(db().get_settings(), AppSettings{}) << sql;
    }
    // With no table at all, reading still falls back quietly, while saving reports the database
    // error.
    exec("DROP TABLE settings");
    EXPECT_EQ(db().get_settings(), AppSettings{});
    EXPECT_TRUE(err("save_settings", R"({"settings":{"auto_lock_minutes":1,"default_relation_type":""}})")
                    .starts_with("数据库错误: no such table: settings"));
}

}  // namespace
}  // namespace kinloom::testing
