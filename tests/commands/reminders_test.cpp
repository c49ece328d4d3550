// Remembered dates, cadences and the dashboard's reminders, through the
// command table as the document calls them.
#include <gtest/gtest.h>

#include <algorithm>

#include "dates.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// Stores dates, cadences and interactions through commands, then asks get_reminders what is due on
// a given day. That day is passed as an argument, so expected results don't depend on when the
// tests run. Setting a cadence records the day it starts to count from; cadence_set_on overwrites
// that day afterwards, and so must follow the call that creates the row. The helpers splice their
// text straight into JSON, so names, tags and dates passed to them must need no escaping.
class RemindersTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }

    std::string contact(const std::string& name, const std::string& tags = "") {
        return ok("create_contact", R"({"req":{"name":")" + name + R"(","tags":")" + tags + R"("}})")["id"];
    }
    void interaction(const std::string& id, const std::string& date) {
        ok("create_interaction", R"({"req":{"contact_id":")" + id + R"(","date":")" + date + R"("}})");
    }
    nlohmann::json reminders(const std::string& today) {
        return ok("get_reminders", R"({"today":")" + today + R"("})");
    }
    // Takes the inside of the `req` object without its braces, and expects success. bad_date takes
    // the same text, but expects a refusal and returns its message.
    nlohmann::json save_date(const std::string& fields) {
        return ok("save_contact_date", R"({"req":{)" + fields + "}}");
    }
    std::string bad_date(const std::string& fields) { return err("save_contact_date", R"({"req":{)" + fields + "}}"); }
    // Makes the cadence count from `day`, as if it had been set then.
    void cadence_set_on(const std::string& day) { exec("UPDATE contact_cadence SET set_on='" + day + "'"); }
};

TEST_F(RemindersTest, SavedDatesComeBackAsStoredAndReplaceByID) {
    auto id = contact("张三");
    auto saved = save_date(R"("contact_id":")" + id +
                           R"(","label":"生日","month":8,"day":15,"year":1990,"lunar":true,"leap_month":false)");
    EXPECT_EQ(saved["contact_id"], id);
    EXPECT_EQ(saved["year"], 1990);
    // Giving an `id` replaces that whole record. The year 1990 is left out here and reads back as
    // null rather than being kept from the first save.
    auto replaced = save_date(R"("id":")" + saved["id"].get<std::string>() + R"(","contact_id":")" + id +
                              R"(","label":"纪念日","month":2,"day":29,"lunar":false,"leap_month":false)");
    EXPECT_EQ(replaced["id"], saved["id"]);
    EXPECT_TRUE(replaced["year"].is_null());
    // A single entry in the list shows that the second save added nothing. February 29 is accepted
    // when no year is given.
    EXPECT_EQ(call("get_contact_dates", R"({"contactId":")" + id + R"("})").json,
              R"([{"id":)" + nlohmann::json(saved["id"]).dump() + R"(,"contact_id":")" + id +
                  R"(","label":"纪念日","month":2,"day":29,"year":null,"lunar":false,"leap_month":false}])");
    EXPECT_EQ(call("delete_contact_date", R"({"id":)" + saved["id"].dump() + "}").json, "null");
    EXPECT_EQ(ok("get_contact_dates", R"({"contactId":")" + id + R"("})"), nlohmann::json::array());
}

TEST_F(RemindersTest, WithoutAContactEveryContactsDatesComeGroupedByContact) {
    auto a = contact("张三");
    auto b = contact("李四");
    // The tail shared by the three saves. They run in the order a, b, a, which is not grouped, so
    // returning them as inserted would fail the check below.
    const std::string rest = R"(","month":1,"day":2,"lunar":false,"leap_month":false)";
    save_date(R"("contact_id":")" + a + R"(","label":"生日)" + rest);
    save_date(R"("contact_id":")" + b + R"(","label":"生日)" + rest);
    save_date(R"("contact_id":")" + a + R"(","label":"纪念日)" + rest);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& d : ok("get_contact_dates", "{}")) got.emplace_back(d["contact_id"], d["label"]);
    // Contact ids are generated, so which contact comes first is unknown; this checks only that
    // the rows are ordered by contact id.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](auto& x, auto& y) { return x.first < y.first; }));
    // Both lists are sorted before comparing, so the order of labels within one contact is left
    // open.
    std::sort(got.begin(), got.end());
    std::vector<std::pair<std::string, std::string>> want{{a, "生日"}, {a, "纪念日"}, {b, "生日"}};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_F(RemindersTest, InvalidDatesAreRefusedWithTheReasonAndNothingStored) {
    auto id = contact("张三");
    const std::string who = R"("contact_id":")" + id + R"(","label":"生日",)";
    // Each case breaks one rule: the month range, the length of a Gregorian month, the length of a
    // lunar month in the given year, a leap month that year doesn't have, a blank label, and an
    // unknown contact.
    EXPECT_EQ(bad_date(who + R"("month":13,"day":1,"lunar":false,"leap_month":false)"),
              "日期无效: 月份应在 1 到 12 之间");
    EXPECT_EQ(bad_date(who + R"("month":4,"day":31,"lunar":false,"leap_month":false)"), "日期无效: 4 月没有 31 日");
    EXPECT_EQ(bad_date(who + R"("month":4,"day":30,"year":2024,"lunar":true,"leap_month":false)"),
              "日期无效: 农历 2024 年四月没有三十");
    EXPECT_EQ(bad_date(who + R"("month":6,"day":1,"year":2024,"lunar":true,"leap_month":true)"),
              "日期无效: 农历 2024 年没有闰六月");
    EXPECT_EQ(
        bad_date(R"("contact_id":")" + id + R"(","label":" ","month":1,"day":1,"lunar":false,"leap_month":false)"),
        "日期无效: 名称不能为空");
    EXPECT_EQ(bad_date(R"("contact_id":"nobody","label":"生日","month":1,"day":1,"lunar":false,"leap_month":false)"),
              "未找到记录: nobody");
    EXPECT_EQ(count("contact_dates"), 0);
}

TEST_F(RemindersTest, DatesAndCadenceGoWithTheirContact) {
    auto id = contact("张三");
    save_date(R"("contact_id":")" + id + R"(","label":"生日","month":1,"day":2,"lunar":false,"leap_month":false)");
    ok("set_contact_cadence", R"({"contactId":")" + id + R"(","days":7})");
    // Confirms that the rows exist before the contact is deleted; otherwise the zero counts
    // afterwards would prove nothing.
    ASSERT_EQ(count("contact_dates"), 1);
    ASSERT_EQ(count("contact_cadence"), 1);
    ok("delete_contact", R"({"id":")" + id + R"("})");
    EXPECT_EQ(count("contact_dates"), 0);
    EXPECT_EQ(count("contact_cadence"), 0);
}

TEST_F(RemindersTest, DueDateCountsFromTheLastInteractionElseFromWhenTheCadenceWasSet) {
    auto a = contact("甲");
    auto b = contact("乙");
    ok("set_contact_cadence", R"({"contactId":")" + a + R"(","days":30})");
    ok("set_contact_cadence", R"({"contactId":")" + b + R"(","days":7})");
    // The update has no WHERE, so both cadences start on the same day. Only 甲 has a later
    // interaction, which then takes over as its starting point.
    cadence_set_on("2026-11-01");
    interaction(a, "2026-11-10");
    auto r = reminders("2026-12-16");
    ASSERT_EQ(r["keep_in_touch"].size(), 2u);
    // 乙: 2026-11-01 + 7, 38 days overdue; 甲: 2026-11-10 + 30, 6 days overdue.
    EXPECT_EQ(r["keep_in_touch"][0],
              nlohmann::json::parse(R"({"contact_id":")" + b +
                                    R"(","name":"乙","due_date":"2026-11-08","days_overdue":38})"));
    EXPECT_EQ(r["keep_in_touch"][1]["due_date"], "2026-12-10");
    EXPECT_EQ(r["keep_in_touch"][1]["days_overdue"], 6);
}

TEST_F(RemindersTest, AnInteractionJustLoggedMovesTheDueDateAtOnce) {
    auto a = contact("甲");
    ok("set_contact_cadence", R"({"contactId":")" + a + R"(","days":14})");
    cadence_set_on("2026-11-01");
    // 2026-11-01 plus 14 days is 11-15, which is 31 days before 12-16.
    EXPECT_EQ(reminders("2026-12-16")["keep_in_touch"][0]["days_overdue"], 31);
    interaction(a, "2026-12-16");
    // The new due date, 2026-12-30, is 14 days ahead and so beyond the week that is shown.
    EXPECT_EQ(reminders("2026-12-16")["keep_in_touch"], nlohmann::json::array());
    // Due again within the week ahead: shown with negative days.
    auto later = reminders("2026-12-25")["keep_in_touch"];
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0]["due_date"], "2026-12-30");
    EXPECT_EQ(later[0]["days_overdue"], -5);
    EXPECT_EQ(reminders("2026-12-22")["keep_in_touch"], nlohmann::json::array());  // 8 days ahead
    EXPECT_EQ(reminders("2026-12-23")["keep_in_touch"].size(), 1u);                // 7 days ahead
}

TEST_F(RemindersTest, ATagDefaultAppliesUnlessTheContactHasItsOwn) {
    // Tags are one comma-separated text, and the space after the comma is not part of the second
    // tag.
    auto friend_ = contact("甲", "朋友, 同学");
    auto own = contact("乙", "朋友");
    contact("丙", "同事");
    // The spaces around the tag are trimmed before storing, as the list read back below shows.
    // Without that, it would not match the contacts' tag.
    ok("set_tag_cadence", R"({"tag":" 朋友 ","days":30})");
    ok("set_tag_cadence", R"({"tag":"同学","days":90})");
    EXPECT_EQ(call("get_tag_cadences").json, R"([{"tag":"同学","days":90},{"tag":"朋友","days":30}])");
    ok("set_contact_cadence", R"({"contactId":")" + own + R"(","days":7})");
    // Replaces the days recorded while the test ran, so the due dates below are fixed.
    exec("UPDATE tag_cadence SET set_on='2026-10-01'; UPDATE contact_cadence SET set_on='2026-12-01'");
    exec("UPDATE contacts SET created_at='2026-01-01T00:00:00+00:00'");
    interaction(friend_, "2026-11-20");
    auto r = reminders("2026-12-16")["keep_in_touch"];
    // 丙 has only the tag 同事, which has no cadence, and so never appears.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0]["name"], "乙");  // own 7 days from 12-01: 8 days overdue
    EXPECT_EQ(r[0]["days_overdue"], 8);
    EXPECT_EQ(r[1]["name"], "甲");  // the shorter of its tags' 30 and 90, from 11-20
    EXPECT_EQ(r[1]["due_date"], "2026-12-20");

    auto cadence = ok("get_contact_cadence", R"({"contactId":")" + friend_ + R"("})");
    // `days` is the contact's own cadence, null here, and `tag_days` is the shortest among its
    // tags. The due date uses the tag value because there is no own one.
    EXPECT_EQ(cadence, nlohmann::json::parse(R"({"days":null,"tag_days":30,"due_date":"2026-12-20"})"));

    // A null cadence removes the entry. 乙 then has neither an own cadence nor one from its tag. 甲
    // falls back to the 90 days of 同学, counted from 2026-11-20 to 2027-02-18, far outside the week
    // ahead.
    ok("set_tag_cadence", R"({"tag":"朋友","days":null})");
    ok("set_contact_cadence", R"({"contactId":")" + own + R"(","days":null})");
    EXPECT_EQ(call("get_tag_cadences").json, R"([{"tag":"同学","days":90}])");
    EXPECT_EQ(reminders("2026-12-16")["keep_in_touch"], nlohmann::json::array());
}

TEST_F(RemindersTest, CadencesRefuseNonsense) {
    auto a = contact("甲");
    EXPECT_EQ(err("set_contact_cadence", R"({"contactId":")" + a + R"(","days":0})"),
              "联系频率无效: 天数应在 1 到 36500 之间");
    EXPECT_EQ(err("set_contact_cadence", R"({"contactId":"nobody","days":7})"), "未找到记录: nobody");
    // Two spaces trim down to nothing and are refused, but the message repeats the tag as it was
    // sent.
    EXPECT_EQ(err("set_tag_cadence", R"({"tag":"  ","days":7})"), "标签无效:   ");
    // The text has the right shape, but February has no 30th, so the calendar is checked as well
    // as the format.
    EXPECT_EQ(err("get_reminders", R"({"today":"2026-02-30"})"), "日期无效: 2026-02-30 不是 YYYY-MM-DD 格式的日期");
    // Summing the two counts is enough, since neither can be negative.
    EXPECT_EQ(count("contact_cadence") + count("tag_cadence"), 0);
}

TEST_F(RemindersTest, UpcomingDatesWithinThirtyDaysSoonestFirst) {
    auto a = contact("甲");
    auto b = contact("乙");
    const std::string by_a = R"("contact_id":")" + a + R"(",)";
    const std::string by_b = R"("contact_id":")" + b + R"(",)";
    save_date(by_a + R"("label":"生日","month":1,"day":5,"year":1996,"lunar":false,"leap_month":false)");
    save_date(by_b + R"("label":"结婚","month":12,"day":16,"year":2021,"lunar":false,"leap_month":false)");
    // 正月初一 2027 is February 6: 52 days away, not shown.
    save_date(by_b + R"("label":"春节","month":1,"day":1,"lunar":true,"leap_month":false)");
    // 冬月十五 2026 is 2026-12-23.
    save_date(by_a + R"("label":"农历生日","month":11,"day":15,"year":1990,"lunar":true,"leap_month":false)");
    // Of the four dates saved, only 春节 is too far off. The window includes today itself: 结婚 falls
    // on the day asked about, with `in_days` 0.
    auto up = reminders("2026-12-16")["upcoming"];
    ASSERT_EQ(up.size(), 3u) << up.dump();
    EXPECT_EQ(up[0],
              nlohmann::json::parse(R"({"contact_id":")" + b +
                                    R"(","name":"乙","label":"结婚","date":"2026-12-16","years":5,"in_days":0})"));
    EXPECT_EQ(up[1]["date"], "2026-12-23");
    // Counted in lunar years, 2026 less 1990.
    EXPECT_EQ(up[1]["years"], 36);
    EXPECT_EQ(up[2]["date"], "2027-01-05");
    // Counted to the year in which the date falls, 2027 less 1996, not to the year of the day
    // asked about.
    EXPECT_EQ(up[2]["years"], 31);
    EXPECT_EQ(up[2]["in_days"], 20);
    // From 2027-01-10, 春节 is 27 days away and now inside the window, while the birthday of January
    // 5 has passed and waits for the next year. With no year stored, there is no number of years
    // to report.
    auto spring = reminders("2027-01-10")["upcoming"];
    ASSERT_EQ(spring.size(), 1u);
    EXPECT_EQ(spring[0]["date"], "2027-02-06");
    EXPECT_TRUE(spring[0]["years"].is_null());
}

TEST_F(RemindersTest, February29AndLeapMonthsComeRoundEveryYear) {
    auto a = contact("甲");
    const std::string by_a = R"("contact_id":")" + a + R"(",)";
    save_date(by_a + R"("label":"生日","month":2,"day":29,"year":2000,"lunar":false,"leap_month":false)");
    // 闰四月初十 (2020): 2026 has no leap fourth month, so the ordinary one.
    save_date(by_a + R"("label":"农历生日","month":4,"day":10,"year":2020,"lunar":true,"leap_month":true)");
    auto feb = reminders("2027-02-20")["upcoming"];
    ASSERT_EQ(feb.size(), 1u);
    // 2027 is not a leap year, so February 29 is kept on the 28th.
    EXPECT_EQ(feb[0]["date"], "2027-02-28");
    EXPECT_EQ(feb[0]["years"], 27);
    // Takes the expected day from the dates module with the leap flag off. The test thus checks
    // which lunar day is chosen, and leaves the conversion itself aside.
    auto expected = dates::format_iso(*dates::lunar_to_gregorian({2026, 4, 10, false}));
    // Asks three days before the expected date, which puts it inside the window.
    auto spring = reminders(dates::format_iso(dates::add_days(*dates::parse_iso(expected), -3)))["upcoming"];
    ASSERT_EQ(spring.size(), 1u);
    EXPECT_EQ(spring[0]["date"], expected);
    EXPECT_EQ(spring[0]["years"], 6);
}

TEST_F(RemindersTest, TimelinePagesAHundredAtATimeNewestFirst) {
    auto a = contact("甲");
    auto b = contact("乙");
    // Counts i from 0 to 249 and so inserts 250 interactions, one a day from 2020-01-01. There is
    // no column list, so the selected values must follow the order of the table's columns.
    exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 249) "
        "INSERT INTO interactions SELECT 'i' || i, '" +
        a + "', '电话', '', date('2020-01-01', '+' || i || ' days'), '2020-01-01T00:00:00Z' FROM n");
    // Newer than all of 甲's interactions. If the timeline let another contact's through, it would
    // come first and raise the total to 251.
    interaction(b, "2030-01-01");
    auto first = ok("get_contact_timeline", R"({"contactId":")" + a + R"("})");
    EXPECT_EQ(first["total"], 250);
    EXPECT_EQ(first["page_size"], 100);
    ASSERT_EQ(first["interactions"].size(), 100u);
    EXPECT_EQ(first["interactions"][0]["date"], "2020-09-06");  // day 249
    // Pages count from 0, and leaving the page out means the first. Page 2 starts after 200 rows
    // and holds the remaining 50, ending with the oldest.
    auto last = ok("get_contact_timeline", R"({"contactId":")" + a + R"(","page":2})");
    ASSERT_EQ(last["interactions"].size(), 50u);
    EXPECT_EQ(last["interactions"][49]["date"], "2020-01-01");
    // A page past the end is empty rather than an error; a negative one is refused.
    EXPECT_EQ(ok("get_contact_timeline", R"({"contactId":")" + a + R"(","page":3})")["interactions"].size(), 0u);
    EXPECT_EQ(err("get_contact_timeline", R"({"contactId":")" + a + R"(","page":-1})"), "页码无效");
}

TEST_F(RemindersTest, AContactsRelationsComeBothWaysNewestFirstAndNoOthers) {
    auto a = contact("甲");
    auto b = contact("乙");
    auto c = contact("丙");
    auto relate = [&](const std::string& from, const std::string& to) {
        ok("create_relation", R"({"req":{"from_contact_id":")" + from + R"(","to_contact_id":")" + to + R"("}})");
    };
    relate(a, b);
    relate(c, a);
    relate(b, c);
    // Gives the three relations distinct, increasing times in the order they were made, 2020-01-01
    // to 2020-01-03, so that newest first has one right answer. The pattern yields valid dates
    // only for single-digit row numbers.
    exec("UPDATE relations SET created_at = '2020-01-0' || rowid");
    // The same records as in get_relations, those of 甲 only.
    nlohmann::json want = nlohmann::json::array();
    for (const auto& r : ok("get_relations"))
        if (r["from_contact_id"] == a || r["to_contact_id"] == a) want.push_back(r);
    ASSERT_EQ(want.size(), 2u);
    // 丙 to 甲 was made after 甲 to 乙 and so leads. The list built from get_relations keeps that
    // command's order, which means the comparison below checks order and fields together.
    EXPECT_EQ(want[0]["from_contact_id"], c);
    EXPECT_EQ(ok("get_contact_relations", R"({"contactId":")" + a + R"("})"), want);
    // An unknown contact gives an empty list here, whereas set_contact_cadence refuses one.
    EXPECT_EQ(ok("get_contact_relations", R"({"contactId":"nobody"})"), nlohmann::json::array());
}

}  // namespace
}  // namespace kinloom::testing
