// get_activity: twelve months by type, the days of the last 364 with
// interactions, and the dashboard's top ten tags.
#include <gtest/gtest.h>

#include <ctime>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

// Puts interaction rows straight into the store with SQL, calls get_activity and compares its JSON
// with what those dates should give. The contact 'a' made in SetUp owns the interactions that
// interact() adds. A fixed `today` pins the month and day windows whatever the clock says; one
// test leaves it out to check the fallback to the local date, and the last one checks which values
// are refused.
class ActivityTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
        exec("INSERT INTO contacts (id, name, tags, created_at, updated_at) VALUES ('a','A','','t','t')");
    }
    void interact(const std::string& date, const std::string& type = "见面") {
        // The random id keeps two interactions on the same date as two rows. The date is stored
        // unchecked, which is how a test can plant "" or "not a date"; the values are spliced into
        // the SQL, so they must not contain a single quote.
        exec(
            "INSERT INTO interactions (id, contact_id, interaction_type, date, created_at) VALUES (lower(hex("
            "randomblob(8))),'a','" +
            type + "','" + date + "','t')");
    }
};

TEST_F(ActivityTest, TwelveMonthsEndingWithTodaysMonthEmptyOnesIncluded) {
    interact("2025-03-31");  // the month before the first
    interact("2025-04-01");
    interact("2025-04-01T10:00:00+00:00", "电话");
    interact("2025-04-30", "电话");
    interact("2025-12-24");
    interact("2026-03-15", "消息");
    interact("2026-04-01");  // the month after
    interact("");
    interact("not a date");
    json a = ok("get_activity", R"({"today":"2026-03-15"})");
    json expected = json::array();
    for (const char* m : {"2025-04", "2025-05", "2025-06", "2025-07", "2025-08", "2025-09", "2025-10", "2025-11",
                          "2025-12", "2026-01", "2026-02", "2026-03"})
        expected.push_back({{"month", m}, {"by_type", json::object()}});
    // Slots run from the oldest month: 0 is 2025-04, 8 is 2025-12 and 11 is 2026-03. A date with a
    // time still counts in its month, so 电话 reaches 2 in slot 0, while the empty and unreadable
    // dates count nowhere and raise no error.
    expected[0]["by_type"] = {{"见面", 1}, {"电话", 2}};
    expected[8]["by_type"] = {{"见面", 1}};
    expected[11]["by_type"] = {{"消息", 1}};
    EXPECT_EQ(a["months"], expected);
}

TEST_F(ActivityTest, MonthsCrossTheYearAndFebruary) {
    json a = ok("get_activity", R"({"today":"2024-02-29"})");
    ASSERT_EQ(a["months"].size(), 12u);
    EXPECT_EQ(a["months"][0]["month"], "2023-03");
    EXPECT_EQ(a["months"][11]["month"], "2024-02");
    EXPECT_EQ(a["days"], json::array());
}

TEST_F(ActivityTest, DaysAreThe364EndingTodayThatHaveInteractions) {
    // Today is itself one of the 364 days, so the window opens 363 days before 2026-03-15, on
    // 2025-03-17.
    interact("2025-03-16");  // 364 days before: just outside
    interact("2025-03-17");  // the first day
    interact("2025-07-01T08:00:00Z");
    interact("2025-07-01", "电话");
    interact("2026-03-15");  // today
    interact("2026-03-16");  // tomorrow
    json a = ok("get_activity", R"({"today":"2026-03-15"})");
    // Days come oldest first, and 2025-07-01 merges a timestamp and a plain date of different
    // types into a count of 2.
    EXPECT_EQ(a["days"], json::parse(R"([{"date":"2025-03-17","count":1},{"date":"2025-07-01","count":2},
        {"date":"2026-03-15","count":1}])"));
}

TEST_F(ActivityTest, TopTagsAreTheDashboardsFirstTen) {
    // Tag k on 13 - k contacts: twelve tags with distinct counts.
    for (int k = 1; k <= 12; ++k) {
        for (int i = 0; i < 13 - k; ++i) {
            // The underscore keeps ids apart: without it tag 1, contact 10 and tag 11, contact 0
            // would both be "t110".
            const std::string id = "t" + std::to_string(k) + "_" + std::to_string(i);
            exec("INSERT INTO contacts (id, name, tags, created_at, updated_at) VALUES ('" + id + "','n',' 标签" +
                 std::to_string(k) + " , ,x" + std::to_string(i % 2) + "','t','t')");
        }
    }
    json tags = ok("get_activity", R"({"today":"2026-03-15"})")["top_tags"];
    json dashboard = ok("get_dashboard")["tag_stats"];
    ASSERT_EQ(tags.size(), 10u);
    EXPECT_EQ(tags, json(std::vector<json>(dashboard.begin(), dashboard.begin() + 10)));
    // x0 goes to the even i of each tag: 6+6+5+5+4+4+3+3+2+2+1+1 = 42. x1 gets the other 36 of the
    // 78 contacts, so 标签1 with 12 comes third. The padded names and the blank entry in each list
    // also show that tags are trimmed and empty ones dropped.
    EXPECT_EQ(tags[0], json::parse(R"({"tag":"x0","count":42})"));
    EXPECT_EQ(tags[2], json::parse(R"({"tag":"标签1","count":12})"));
}

TEST_F(ActivityTest, WithoutTodayTheLocalCalendarDay) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char day[16], month[16];
    std::strftime(day, sizeof day, "%Y-%m-%d", &local);
    std::strftime(month, sizeof month, "%Y-%m", &local);
    interact(day);
    // A missing `today` and an explicit null must behave alike; an empty string is refused
    // instead, as the next test shows.
    for (const char* args : {"{}", R"({"today":null})"}) {
        json a = ok("get_activity", args);
        EXPECT_EQ(a["months"][11]["month"], month);
        EXPECT_EQ(a["days"], json::parse(std::string(R"([{"date":")") + day + R"(","count":1}])"));
    }
}

TEST_F(ActivityTest, ABadDayIsRefused) {
    // The same answer as the reminders give for the same day.
    for (const char* today : {"2026-02-30", "2026-3-15", "", "2026-03-15T00:00"}) {
        const std::string args = std::string(R"({"today":")") + today + "\"}";
        EXPECT_EQ(err("get_activity", args), std::string("日期无效: ") + today + " 不是 YYYY-MM-DD 格式的日期");
        EXPECT_EQ(err("get_activity", args), err("get_reminders", args));
    }
    // A value of the wrong type gets the argument-decoding error, not the date message above.
    EXPECT_EQ(err("get_activity", R"({"today":20260315})"),
              "invalid args `today` for command `get_activity`: invalid type: integer `20260315`, expected a string");
}

}  // namespace
}  // namespace kinloom::testing
