// The date rules: month ends, leap years, yearly dates, the lunar calendar
// and the local calendar day.
#include "dates.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace kinloom::dates {
namespace {

// Fills the fields without any check, so a day that does not exist would pass through unchanged.
Date d(int y, int m, int day) { return {y, m, day}; }

// 1900 and 2100 divide by 100 but not by 400 and are common years; 2000 divides by 400 and is a
// leap year. A month outside the year has 0 days.
TEST(DatesTest, MonthEndsAndLeapYears) {
    struct Case {
        int year, month, days;
    } cases[] = {{2023, 1, 31}, {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28},  {2000, 2, 29},  {2100, 2, 28},
                 {2023, 4, 30}, {2023, 6, 30}, {2023, 9, 30}, {2023, 11, 30}, {2023, 12, 31}, {2023, 13, 0}};
    for (const auto& c : cases) EXPECT_EQ(days_in_month(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(DatesTest, DayArithmeticCrossesMonthAndYearEnds) {
    struct Case {
        Date from;
        int add;
        Date to;
    } cases[] = {{d(2023, 1, 31), 1, d(2023, 2, 1)},  {d(2024, 2, 28), 1, d(2024, 2, 29)},
                 {d(2023, 2, 28), 1, d(2023, 3, 1)},  {d(2023, 12, 31), 1, d(2024, 1, 1)},
                 {d(2024, 3, 1), -1, d(2024, 2, 29)}, {d(2026, 12, 16), 30, d(2027, 1, 15)},
                 {d(1970, 1, 1), 0, d(1970, 1, 1)},   {d(1900, 1, 1), 365, d(1901, 1, 1)}};
    // Each row is checked both ways: adding the days must reach `to`, and the signed distance must
    // give the same number back, -1 for the step from March 1 to February 29, 2024.
    for (const auto& c : cases) {
        EXPECT_EQ(add_days(c.from, c.add), c.to) << format_iso(c.from) << " + " << c.add;
        EXPECT_EQ(days_between(c.from, c.to), c.add);
    }
    // Saturday is 6 and Wednesday is 3; these two leave open which number Sunday has.
    EXPECT_EQ(weekday(d(2027, 2, 6)), 6);  // a Saturday
    EXPECT_EQ(weekday(d(2026, 12, 16)), 3);
}

// The form is strict as well as the day: two-digit months and days, both dashes, and nothing after
// the day.
TEST(DatesTest, IsoDaysParseOnlyWhenReal) {
    EXPECT_EQ(parse_iso("2024-02-29"), d(2024, 2, 29));
    for (const char* bad : {"2023-02-29", "2023-13-01", "2023-04-31", "2023-4-1", "20230401", "", "2023-04-01x"})
        EXPECT_FALSE(parse_iso(bad)) << bad;
    // The year is padded to four digits, which keeps the text form at a fixed width.
    EXPECT_EQ(format_iso(d(987, 3, 4)), "0987-03-04");
}

TEST(DatesTest, YearlyGregorianDateFallsOnFebruary28InACommonYear) {
    EXPECT_EQ(gregorian_in_year(2, 29, 2023), d(2023, 2, 28));
    EXPECT_EQ(gregorian_in_year(2, 29, 2024), d(2024, 2, 29));
    EXPECT_EQ(gregorian_in_year(2, 29, 2100), d(2100, 2, 28));
    EXPECT_EQ(gregorian_in_year(12, 31, 2023), d(2023, 12, 31));
}

TEST(DatesTest, LunarDatesAsPrintedInChina) {
    // The flag in the lunar date marks the leap month, which shares its number with the ordinary
    // month before it. In 2025 month 6 starts on June 25 without the flag and on July 25 with it.
    struct Case {
        LunarDate lunar;
        Date gregorian;
    } cases[] = {
        {{2027, 1, 1, false}, d(2027, 2, 6)},                                             // not February 7
        {{1900, 1, 1, false}, d(1900, 1, 31)},                                            // the table's first day
        {{2100, 12, 29, false}, d(2101, 1, 28)}, {{2023, 2, 1, true}, d(2023, 3, 22)},    // 闰二月
        {{2020, 4, 1, true}, d(2020, 5, 23)},                                             // 闰四月
        {{2025, 6, 1, true}, d(2025, 7, 25)},                                             // 闰六月 follows 六月
        {{2025, 6, 1, false}, d(2025, 6, 25)},   {{2026, 8, 15, false}, d(2026, 9, 25)},  // 中秋
    };
    // Both directions are checked, so the flag must also come back from the Gregorian day.
    for (const auto& c : cases) {
        EXPECT_EQ(lunar_to_gregorian(c.lunar), c.gregorian) << c.lunar.year << "/" << c.lunar.month;
        EXPECT_EQ(gregorian_to_lunar(c.gregorian), c.lunar) << format_iso(c.gregorian);
    }
    EXPECT_FALSE(lunar_to_gregorian({2024, 6, 1, true}));    // 2024 has no leap month
    EXPECT_FALSE(lunar_to_gregorian({2024, 4, 30, false}));  // 四月 of 2024 has 29 days
    // One day before the first supported day and one day after the last, which is 2101-01-28
    // because lunar year 2100 runs on into the next Gregorian year.
    EXPECT_FALSE(gregorian_to_lunar(d(1900, 1, 30)));
    EXPECT_FALSE(gregorian_to_lunar(d(2101, 1, 29)));
}

TEST(DatesTest, YearlyLunarDateFallsInTheOrdinaryMonthOrOnTheLastDay) {
    // A leap-month date in a year without that leap: the ordinary month.
    EXPECT_EQ(lunar_in_year(4, 10, true, 2021), lunar_to_gregorian({2021, 4, 10, false}));
    // 2020 does have a leap fourth month, so the date stays in it.
    EXPECT_EQ(lunar_in_year(4, 10, true, 2020), lunar_to_gregorian({2020, 4, 10, true}));
    // Day 30 in a 29-day month: its last day.
    EXPECT_EQ(lunar_in_year(4, 30, false, 2024), lunar_to_gregorian({2024, 4, 29, false}));
    // The eighth month of 2024 has 30 days, so nothing is shortened.
    EXPECT_EQ(lunar_in_year(8, 30, false, 2024), lunar_to_gregorian({2024, 8, 30, false}));
    // A year past the lunar table gives no date instead of a nearby one.
    EXPECT_FALSE(lunar_in_year(1, 1, false, 2101));
}

// This check is stricter than the yearly functions: lunar 4/30 in 2024 is refused here, while
// `lunar_in_year` moves it to day 29. Without a year, a day passes if some year can have it, so
// 2/29 is fine and a leap fourth month may have 30 days, but a leap second month may not.
TEST(DatesTest, DateProblemsSayWhy) {
    struct Case {
        int month, day;
        std::optional<int> year;
        bool lunar, leap;
        const char* problem;  // nullptr: a date
    } cases[] = {
        {13, 1, std::nullopt, false, false, "月份应在 1 到 12 之间"},
        {0, 1, 2020, true, false, "月份应在 1 到 12 之间"},
        {4, 31, std::nullopt, false, false, "4 月没有 31 日"},
        {2, 29, 2023, false, false, "2023 年 2 月没有 29 日"},
        {2, 29, std::nullopt, false, false, nullptr},
        {2, 29, 2024, false, false, nullptr},
        {2, 0, std::nullopt, false, false, "2 月没有 0 日"},
        {5, 1, std::nullopt, false, true, "公历日期没有闰月"},
        {4, 30, 2024, true, false, "农历 2024 年四月没有三十"},
        {8, 30, 2024, true, false, nullptr},
        {6, 1, 2024, true, true, "农历 2024 年没有闰六月"},
        {6, 1, 2025, true, true, nullptr},
        {1, 1, 1899, true, false, "农历年份应在 1900 到 2100 之间"},
        {1, 31, std::nullopt, true, false, "农历日期应在初一到三十之间"},
        {1, 1, std::nullopt, true, true, "农历没有闰正月"},
        {2, 30, std::nullopt, true, true, "农历闰二月没有三十"},
        {4, 30, std::nullopt, true, true, nullptr},
        {8, 15, std::nullopt, true, false, nullptr},
    };
    for (const auto& c : cases) {
        auto problem = date_problem(c.month, c.day, c.year, c.lunar, c.leap);
        if (c.problem) {
            // The placeholder makes a problem that was not reported show up as a readable
            // mismatch.
            EXPECT_EQ(problem.value_or("(none)"), c.problem) << c.month << "/" << c.day;
        } else {
            // The message, and with it `*problem`, is evaluated only when the expectation fails,
            // that is, when there is a value.
            EXPECT_FALSE(problem) << c.month << "/" << c.day << ": " << *problem;
        }
    }
}

// Sets the local time zone for one test.
class InZone {
public:
    explicit InZone(const char* zone) {
        // Copied into a string, because the pointer from `getenv` may not survive the `setenv`
        // below.
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; the destructor does the same after restoring it. The
        // setting is process-wide, so it must not overlap with other threads that use local time.
        tzset();
    }
    ~InZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at all, which the destructor must tell apart from a TZ set to an
    // empty text.
    std::optional<std::string> saved_;
};

TEST(DatesTest, StoredTimesCountOnTheLocalCalendarDay) {
    // The rows sit on either side of local midnight. Shanghai is 8 hours ahead, so 15:59:59Z is
    // 23:59:59 of the same day; New York is 5 hours behind in December, so 04:59:59 still belongs
    // to the day before.
    struct Case {
        const char* zone;
        const char* stored;
        Date local;
    } cases[] = {
        {"Asia/Shanghai", "2026-12-15T15:59:59Z", d(2026, 12, 15)},
        {"Asia/Shanghai", "2026-12-15T16:00:00Z", d(2026, 12, 16)},  // midnight in Beijing
        {"Asia/Shanghai", "2026-12-15T16:00:00.5+00:00", d(2026, 12, 16)},
        {"America/New_York", "2026-12-16T04:59:59+00:00", d(2026, 12, 15)},
        {"America/New_York", "2026-12-16T05:00:00+00:00", d(2026, 12, 16)},
        {"America/New_York", "2026-12-16T00:30:00-05:00", d(2026, 12, 16)},
        {"Asia/Shanghai", "2026-12-15", d(2026, 12, 15)},  // a day is that day everywhere
        {"America/New_York", "2026-12-15", d(2026, 12, 15)},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the old zone is back before the next case.
        InZone zone(c.zone);
        EXPECT_EQ(local_day_of(c.stored), c.local) << c.zone << " " << c.stored;
    }
    EXPECT_FALSE(local_day_of("yesterday"));
}

}  // namespace
}  // namespace kinloom::dates
