// Numbers in a store changed by other means (a restored backup, another
// tool): whatever they hold, every read answers, and answers valid JSON.
#include <gtest/gtest.h>

#include <climits>

#include "dates.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// Holds an unlocked store with one contact. The tests plant rows in it with raw SQL, not through a
// command, and read them back through the commands.
class StoredValuesTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
        // The tag ties this contact to the case that stores a cadence for 朋友; without it that
        // cadence would belong to no contact.
        contact = ok("create_contact", R"({"req":{"name":"甲","tags":"朋友"}})")["id"].get<std::string>();
    }

    // Every read that shows these numbers: each must succeed with a reply
    // a strict JSON parser takes (no inf, no nan).
    void expect_every_read_answers() {
        const std::string id = "{\"contactId\":\"" + contact + "\"}";
        const std::pair<const char*, std::string> reads[] = {
            {"get_reminders", R"({"today":"2026-03-01"})"},
            {"get_dashboard", "{}"},
            {"get_contact_dates", "{}"},
            {"get_contact_dates", id},
            {"get_contact_cadence", id},
            {"get_tag_cadences", "{}"},
            {"get_graph_positions", "{}"},
            {"get_settings", "{}"},
            {"get_contact_timeline", id},
        };
        for (const auto& [name, args] : reads) {
            Reply reply = call(name, args);
            // EXPECT, not ASSERT: the loop goes on after a failure, so one bad value shows every
            // read it breaks.
            EXPECT_TRUE(reply.ok) << name << " " << reply.json;
            // With false as its third argument parse does not throw on bad text but returns a
            // discarded value, so a broken reply is reported under its command's name.
            EXPECT_FALSE(nlohmann::json::parse(reply.json, nullptr, false).is_discarded()) << name << " " << reply.json;
        }
    }

    std::string contact;
};

TEST_F(StoredValuesTest, NumbersNoCommandWritesAreReadSafely) {
    struct Case {
        const char* name;
        std::string sql;
    };
    const std::string c = "'" + contact + "'";
    // The numbers sit just past a limit. 4294967297 is 2^32 + 1, which cut to 32 bits would pass
    // for month 1; 2147483648 is INT_MAX + 1; 1e999 overflows a double, so SQLite stores infinity.
    // Text such as 'often' stays text in a column that only prefers integers.
    const Case cases[] = {
        {"the largest cadence", "INSERT INTO contact_cadence VALUES (" + c + ", 9223372036854775807, '2026-01-01')"},
        {"the smallest cadence", "INSERT INTO contact_cadence VALUES (" + c + ", -9223372036854775808, '2026-01-01')"},
        {"a tag's huge cadence", "INSERT INTO tag_cadence VALUES ('朋友', 9223372036854775807, '2026-01-01')"},
        {"a cadence as text", "INSERT INTO contact_cadence VALUES (" + c + ", 'often', '2026-01-01')"},
        {"a month past int", "INSERT INTO contact_dates VALUES ('d1', " + c +
                                 ", '生日', 4294967297, 1, NULL, 0, 0, '2026-01-01T00:00:00Z')"},
        {"the smallest year", "INSERT INTO contact_dates VALUES ('d1', " + c +
                                  ", '生日', 3, 1, -9223372036854775808, 0, 0, '2026-01-01T00:00:00Z')"},
        {"a year past int",
         "INSERT INTO contact_dates VALUES ('d1', " + c + ", '生日', 3, 1, 2147483648, 1, 0, '2026-01-01T00:00:00Z')"},
        {"a month as text",
         "INSERT INTO contact_dates VALUES ('d1', " + c + ", '生日', 'March', 1, NULL, 0, 0, '2026-01-01T00:00:00Z')"},
        {"day zero of a lunar month",
         "INSERT INTO contact_dates VALUES ('d1', " + c + ", '生日', 3, 0, NULL, 1, 1, '2026-01-01T00:00:00Z')"},
        {"an infinite position", "INSERT INTO graph_positions VALUES (" + c + ", 1e999, 0)"},
        {"a position of minus infinity", "INSERT INTO graph_positions VALUES (" + c + ", 0, -1e999)"},
        {"a position as text", "INSERT INTO graph_positions VALUES (" + c + ", 'left', 0)"},
        {"a huge auto-lock", "INSERT OR REPLACE INTO settings VALUES (1, 9223372036854775807, '朋友')"},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // Emptied before each case, so that a failure belongs to the one row planted next and the
        // id 'd1' can be used again. The contact itself stays.
        exec(
            "DELETE FROM contact_cadence; DELETE FROM tag_cadence; DELETE FROM contact_dates;"
            "DELETE FROM graph_positions; DELETE FROM settings;");
        exec(one.sql);
        expect_every_read_answers();
    }
    // What no drawing or date can use is left out, not shown half-read.
    EXPECT_EQ(ok("get_graph_positions")["positions"], nlohmann::json::array());
    // The last case left contact_dates empty, so 'd1' is free. Month 13 fits an int but names no
    // month, so a range check is needed besides the one for size; the row is dropped from the
    // list, not reported as an error.
    exec("DELETE FROM settings; INSERT INTO contact_dates VALUES ('d1', " + c +
         ", '生日', 13, 1, NULL, 0, 0, '2026-01-01T00:00:00Z')");
    EXPECT_EQ(ok("get_contact_dates"), nlohmann::json::array());
}

TEST(StoredDays, AnyCountGivesADateAndOrderIsKept) {
    const dates::Date day{2026, 3, 1};
    // Adding the largest count must not wrap round to an earlier date: the result still has to lie
    // after the start, and for the smallest count before it.
    EXPECT_GT(dates::add_days(day, INT64_MAX), day);
    EXPECT_LT(dates::add_days(day, INT64_MIN), day);
    EXPECT_GT(dates::from_days(INT64_MAX), dates::from_days(0));
    EXPECT_LT(dates::from_days(INT64_MIN), dates::from_days(0));
    EXPECT_LT(dates::to_days({INT_MIN, 1, 1}), dates::to_days({INT_MAX, 12, 31}));
    // An ordinary count stays exact. From 2026-03-01 to 2126-03-01 there are 36500 days plus 24
    // leap days (2100 has none), so 36500 days end 24 days short, on 5 February.
    EXPECT_EQ(dates::add_days(day, 36500), (dates::Date{2126, 2, 5}));
}

}  // namespace
}  // namespace kinloom::testing
