// The notification after an unlock: off unless switched on, today's dates
// and the contacts due, and never anything while locked.
#include "commands/unlock_notice.hpp"

#include <gtest/gtest.h>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using commands::UnlockNotice;

// Handed to `unlock_notice` as the current day, so the expected texts do not change with the
// clock.
constexpr const char* kToday = "2026-03-10";

class UnlockNoticeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }

    // The name is pasted into the JSON unescaped, so it must not contain quotes or backslashes.
    std::string contact(const std::string& name) {
        return ok("create_contact", R"({"req":{"name":")" + name + R"("}})")["id"];
    }
    // Due `overdue` days before kToday (negative: after).
    void cadence(const std::string& id, int overdue) {
        // The command creates the row and the UPDATE then moves its start back. With a 10-day
        // cadence, `overdue` 5 shifts `set_on` by -15 days to 2026-02-23, which makes the contact
        // due on 2026-03-05.
        ok("set_contact_cadence", R"({"contactId":")" + id + R"(","days":10})");
        exec("UPDATE contact_cadence SET set_on=date('" + std::string(kToday) + "', '" + std::to_string(-10 - overdue) +
             " days') WHERE contact_id='" + id + "'");
    }
    // `year` is pasted as raw JSON, which lets the default be a null for an unknown year.
    void date(const std::string& id, const std::string& label, int month, int day, const std::string& year = "null") {
        ok("save_contact_date", R"({"req":{"contact_id":")" + id + R"(","label":")" + label + R"(","month":)" +
                                    std::to_string(month) + R"(,"day":)" + std::to_string(day) + R"(,"year":)" + year +
                                    R"(,"lunar":false,"leap_month":false}})");
    }
    void switch_on(const char* value = "on") {
        ok("set_preference", R"({"key":"notify.unlock","value":")" + std::string(value) + R"("})");
    }
    // Separates a failure from having nothing to tell. A failure is recorded by the expectation
    // before it turns into nullopt, so a test that expects nullopt cannot pass because of an
    // error.
    std::optional<UnlockNotice> notice() {
        auto made = commands::unlock_notice(*state, std::string(kToday));
        EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message());
        return made ? *made : std::nullopt;
    }
    // Something to tell on kToday.
    void fill() {
        auto a = contact("张三");
        date(a, "生日", 3, 10, "1996");
        cadence(contact("李四"), 5);
    }
};

TEST_F(UnlockNoticeTest, OffUntilSwitchedOn) {
    fill();
    EXPECT_EQ(notice(), std::nullopt);
    switch_on("off");
    EXPECT_EQ(notice(), std::nullopt);
    switch_on();
    EXPECT_NE(notice(), std::nullopt);
}

TEST_F(UnlockNoticeTest, TellsTodaysDatesAndTheContactsDue) {
    auto a = contact("张三");
    date(a, "生日", 3, 10, "1996");
    date(contact("王五"), "结婚纪念日", 3, 10, "2016");
    date(contact("赵六"), "纪念日", 3, 10);
    date(contact("孙七"), "生日", 3, 11);  // tomorrow: not today's
    cadence(contact("李四"), 5);
    cadence(contact("周八"), 0);
    cadence(contact("吴九"), -1);  // due tomorrow: not yet
    switch_on();
    // The years count from the stored one: 1996 gives 30 and 2016 gives 10, while the date without
    // a year gets no number. A cadence that ends today counts as due, so the second figure is 2.
    EXPECT_EQ(notice(), (UnlockNotice{"今天有 3 个重要日期，2 人该联系了",
                                      "张三 · 30 岁生日\n王五 · 结婚纪念日 10 周年\n赵六 · 纪念日\n"
                                      "李四 · 已超期 5 天\n周八 · 今天到期"}));
}

TEST_F(UnlockNoticeTest, EitherSectionAlone) {
    switch_on();
    auto a = contact("张三");
    cadence(a, 2);
    EXPECT_EQ(notice(), (UnlockNotice{"1 人该联系了", "张三 · 已超期 2 天"}));
    // Leaves the same contact with no cadence, so the date saved next stands alone.
    exec("DELETE FROM contact_cadence");
    date(a, "生日", 3, 10);
    EXPECT_EQ(notice(), (UnlockNotice{"今天有 1 个重要日期", "张三 · 生日"}));
}

TEST_F(UnlockNoticeTest, NothingWhenNothingIsDueToday) {
    switch_on();
    auto a = contact("张三");
    date(a, "生日", 3, 12);
    cadence(a, -3);
    EXPECT_EQ(notice(), std::nullopt);
}

TEST_F(UnlockNoticeTest, ALongListEndsWithHowManyMore) {
    switch_on();
    // Overdue days run from 9 down to 3, so the contacts are created with the longest overdue
    // first. Five get a line of their own and the last line counts the other 7 - 5 = 2.
    for (int i = 1; i <= 7; ++i) cadence(contact("联系人" + std::to_string(i)), 10 - i);
    auto made = notice();
    ASSERT_NE(made, std::nullopt);
    EXPECT_EQ(made->title, "7 人该联系了");
    EXPECT_EQ(made->body,
              "联系人1 · 已超期 9 天\n联系人2 · 已超期 8 天\n联系人3 · 已超期 7 天\n联系人4 · 已超期 6 天\n"
              "联系人5 · 已超期 5 天\n还有 2 人该联系了");
}

TEST_F(UnlockNoticeTest, NeverANameWhileLocked) {
    fill();
    switch_on();
    // The lock comes last, once the data and the switch are in place, so only the lock can explain
    // the missing notice.
    state->lock();
    EXPECT_EQ(notice(), std::nullopt);
}

}  // namespace
}  // namespace kinloom::testing
