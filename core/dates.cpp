/*
 * Turns calendar days into a signed count of days since 1970-01-01 and back, and builds the other
 * date arithmetic on that count. Stored text is cut to a Date by parse_day, and a full timestamp
 * goes on through parse_instant to the day it falls on in the local zone. Lunar conversion works
 * from one table row per lunar year: the Gregorian day of its new year, its leap month and the
 * length of each month, summed up to the wanted day. date_problem applies the same range and
 * length rules to user input and returns a message instead of a date.
 */
#include "dates.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

#include "lunar_table.hpp"

namespace kinloom::dates {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// An impossible month has 0 days, so callers that compare a day with the length reject it without
// a month test of their own, as is_valid does.
int days_in_month(int year, int month) {
    static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && is_leap_year(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

bool is_valid(const Date& date) {
    return date.year >= 1 && date.year <= 9999 && date.day >= 1 && date.day <= days_in_month(date.year, date.month);
}

// Howard Hinnant's days-from-civil, on the proleptic Gregorian calendar.
std::int64_t to_days(const Date& date) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last, where it shifts no other month. 2024-03-01 has yoe 24, doy 0 and doe 8766 in
    // era 5, which gives day 19783.
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t m = date.month;
    // Days before the month, counted from March: April is month 1 and gives (153 + 2) / 5 = 31,
    // May is month 2 and gives 308 / 5 = 61.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date from_days(std::int64_t days) {
    days += 719468;
    // C++ division rounds toward zero; the shift makes it round down for negative counts, so day
    // -1 lands in era -1 and doe stays within 0..146096.
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters on an era's last day:
    // 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

Date add_days(const Date& date, std::int64_t days) { return from_days(to_days(date) + days); }

std::int64_t days_between(const Date& from, const Date& to) { return to_days(to) - to_days(from); }

int weekday(const Date& date) {
    const std::int64_t days = to_days(date);  // 1970-01-01 was a Thursday
    // The remainder is negative before 1970, hence the + 7. 1969-12-31 is day -1: (-1 + 7 + 4) % 7
    // = 3, a Wednesday.
    return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

namespace {

// Reads exactly `count` ASCII digits; a sign, a space or text that ends too soon gives nothing.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Looks at the first ten characters only and ignores what follows, so that a plain day and a
// timestamp share it; parse_iso adds the exact length.
std::optional<Date> parse_day(std::string_view text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto y = digits(text, 0, 4), m = digits(text, 5, 2), d = digits(text, 8, 2);
    if (!y || !m || !d) return std::nullopt;
    Date date{*y, *m, *d};
    if (!is_valid(date)) return std::nullopt;
    return date;
}

// The zone is the process's local one, so the same instant can give different days on different
// machines. tm counts years from 1900 and months from 0.
Date local_day_at(std::time_t instant) {
    std::tm local{};
    localtime_r(&instant, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// "THH:MM:SS[.fraction](Z|±HH:MM)" after the day: the instant it names.
std::optional<std::time_t> parse_instant(const Date& day, std::string_view text) {
    // Twenty is the ten of the day, a separator, eight for the time and at least one for the zone;
    // it also keeps the fixed indexes below in range.
    if (text.size() < 20 || (text[10] != 'T' && text[10] != 't' && text[10] != ' ')) return std::nullopt;
    auto h = digits(text, 11, 2), m = digits(text, 14, 2), s = digits(text, 17, 2);
    if (!h || !m || !s || text[13] != ':' || text[16] != ':') return std::nullopt;
    std::size_t at = 19;
    // The fraction is skipped, since less than a second cannot move an instant into another day.
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    }
    std::int64_t offset = 0;
    std::string_view zone = text.substr(at);
    if (zone == "Z" || zone == "z") {
        offset = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        auto oh = digits(zone, 1, 2), om = digits(zone, 4, 2);
        if (!oh || !om) return std::nullopt;
        offset = (std::int64_t{*oh} * 60 + *om) * 60 * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // Written time is UTC plus the offset, so the offset is subtracted: 2024-03-01T02:00:00+08:00
    // becomes 18:00 UTC on February 29.
    return static_cast<std::time_t>(to_days(day) * 86400 + std::int64_t{*h} * 3600 + std::int64_t{*m} * 60 + *s -
                                    offset);
}

}  // namespace

std::optional<Date> parse_iso(std::string_view text) {
    if (text.size() != 10) return std::nullopt;
    return parse_day(text);
}

std::string format_iso(const Date& date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return buffer;
}

Date local_today() { return local_day_at(std::time(nullptr)); }

// Only missing text means today. Text that is present but malformed is an error, so a caller's
// mistake is not answered with another day's data.
Result<Date> requested_day(const std::optional<std::string>& text) {
    if (!text) return local_today();
    auto day = parse_iso(*text);
    if (!day) return std::unexpected(AppError::invalid("日期无效: " + *text + " 不是 YYYY-MM-DD 格式的日期"));
    return *day;
}

// Nothing when the text does not begin with a real day. A bare day is returned as written, with no
// zone shift.
std::optional<Date> local_day_of(std::string_view stored) {
    auto day = parse_day(stored);
    if (!day || stored.size() == 10) return day;
    if (auto instant = parse_instant(*day, stored)) return local_day_at(*instant);
    // Some other tail after a day: the day as written.
    return day;
}

// The month must be 1..12: days_in_month gives 0 for others, and the result would then have day 0.
Date gregorian_in_year(int month, int day, int year) {
    return {year, month, std::min(day, days_in_month(year, month))};
}

// Lunar calendar

namespace {

bool in_table(int year) { return year >= kFirstLunarYear && year <= kLastLunarYear; }

// The months of a lunar year in order: (number, leap) of the i-th.
int month_count(const lunar_table::YearRow& row) { return row.leap_month ? 13 : 12; }

// A leap month stands right after the ordinary month of the same number. With leap month 4, index
// 3 is month 4, index 4 is leap 4 and index 5 is month 5.
std::pair<int, bool> month_at(const lunar_table::YearRow& row, int index) {
    const int leap = row.leap_month;
    if (!leap || index < leap) return {index + 1, false};
    if (index == leap) return {leap, true};
    return {index, false};
}

// The inverse of month_at: with leap month 4, month 4 is index 3, leap 4 is index 4 and month 5 is
// index 5. A leap month the year lacks gives -1.
int month_index(const lunar_table::YearRow& row, int month, bool leap) {
    if (leap) return row.leap_month == month ? month : -1;
    return row.leap_month && month > row.leap_month ? month : month - 1;
}

// Bit `index` of long_months marks a 30-day month; bits follow month_at's order, so the leap month
// has a bit of its own.
int days_of(const lunar_table::YearRow& row, int index) { return (row.long_months >> index) & 1 ? 30 : 29; }

std::int64_t new_year_days(int year) {
    const auto& row = lunar_table::year_row(year);
    return to_days({year, row.new_year_month, row.new_year_day});
}

// Summed from the months rather than taken from the next new year, because the table's last year
// has no following row.
std::int64_t year_length(int year) {
    const auto& row = lunar_table::year_row(year);
    std::int64_t total = 0;
    for (int i = 0; i < month_count(row); ++i) total += days_of(row, i);
    return total;
}

}  // namespace

int lunar_leap_month(int year) { return in_table(year) ? lunar_table::year_row(year).leap_month : 0; }

int lunar_month_days(int year, int month, bool leap) {
    if (!in_table(year) || month < 1 || month > 12) return 0;
    const auto& row = lunar_table::year_row(year);
    const int index = month_index(row, month, leap);
    return index < 0 ? 0 : days_of(row, index);
}

std::optional<Date> lunar_to_gregorian(const LunarDate& date) {
    // A length of 0 covers both a year outside the table and a missing leap month, so past this
    // check the row exists and month_index is not negative.
    const int length = lunar_month_days(date.year, date.month, date.leap);
    if (length == 0 || date.day < 1 || date.day > length) return std::nullopt;
    const auto& row = lunar_table::year_row(date.year);
    std::int64_t days = new_year_days(date.year);
    const int index = month_index(row, date.month, date.leap);
    for (int i = 0; i < index; ++i) days += days_of(row, i);
    return from_days(days + date.day - 1);
}

std::optional<LunarDate> gregorian_to_lunar(const Date& date) {
    const std::int64_t days = to_days(date);
    if (days < new_year_days(kFirstLunarYear)) return std::nullopt;
    // Compares new years, not year numbers: a January day before the lunar new year belongs to the
    // previous lunar year.
    int year = kFirstLunarYear;
    while (year < kLastLunarYear && new_year_days(year + 1) <= days) ++year;
    std::int64_t offset = days - new_year_days(year);
    // Only the last year can fail here, as the search stops there even for later days.
    if (offset >= year_length(year)) return std::nullopt;
    const auto& row = lunar_table::year_row(year);
    for (int i = 0; i < month_count(row); ++i) {
        const int length = days_of(row, i);
        if (offset < length) {
            auto [month, leap] = month_at(row, i);
            return LunarDate{year, month, static_cast<int>(offset) + 1, leap};
        }
        offset -= length;
    }
    return std::nullopt;
}

std::optional<Date> lunar_in_year(int month, int day, bool leap, int year) {
    if (!in_table(year)) return std::nullopt;
    // Without this the length would be 0 and a leap-month date would be skipped in each year
    // lacking that leap month.
    if (leap && lunar_leap_month(year) != month) leap = false;
    const int length = lunar_month_days(year, month, leap);
    if (length == 0) return std::nullopt;
    return lunar_to_gregorian({year, month, std::min(day, length), leap});
}

namespace {

std::string lunar_month_name(int month, bool leap) {
    static constexpr std::array<const char*, 12> kNames{"正月", "二月", "三月", "四月", "五月", "六月",
                                                        "七月", "八月", "九月", "十月", "冬月", "腊月"};
    return std::string(leap ? "闰" : "") + kNames[static_cast<std::size_t>(month - 1)];
}

// 10, 20 and 30 do not follow the prefix-and-digit pattern of the rest, such as 十五 for 15 or 廿一
// for 21.
std::string lunar_day_name(int day) {
    static constexpr std::array<const char*, 10> kDigits{"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    if (day == 10) return "初十";
    if (day == 20) return "二十";
    if (day == 30) return "三十";
    const char* tens = day < 10 ? "初" : day < 20 ? "十" : "廿";
    return std::string(tens) + kDigits[static_cast<std::size_t>(day % 10)];
}

// Whether some year of the table has this month with at least `day` days.
bool ever_has(int month, int day, bool leap) {
    // A missing month has length 0, so asking for day 1 tests whether the month occurs at all.
    for (int year = kFirstLunarYear; year <= kLastLunarYear; ++year) {
        if (lunar_month_days(year, month, leap) >= day) return true;
    }
    return false;
}

}  // namespace

// Reports the first problem found. The month is checked first because the lunar names index an
// array by it.
std::optional<std::string> date_problem(int month, int day, std::optional<int> year, bool lunar, bool leap) {
    if (month < 1 || month > 12) return "月份应在 1 到 12 之间";
    if (!lunar) {
        if (leap) return "公历日期没有闰月";
        if (year && (*year < 1 || *year > 9999)) return "年份应在 1 到 9999 之间";
        // Without a year, February 29 is a date: it comes round in leap years.
        const int length = days_in_month(year.value_or(2000), month);
        if (day < 1 || day > length) {
            std::string where = year ? std::to_string(*year) + " 年 " : std::string();
            return where + std::to_string(month) + " 月没有 " + std::to_string(day) + " 日";
        }
        return std::nullopt;
    }
    if (day < 1 || day > 30) return "农历日期应在初一到三十之间";
    const std::string name = lunar_month_name(month, leap);
    if (year) {
        if (!in_table(*year))
            return "农历年份应在 " + std::to_string(kFirstLunarYear) + " 到 " + std::to_string(kLastLunarYear) +
                   " 之间";
        const int length = lunar_month_days(*year, month, leap);
        if (length == 0) return "农历 " + std::to_string(*year) + " 年没有" + name;
        if (day > length) return "农历 " + std::to_string(*year) + " 年" + name + "没有" + lunar_day_name(day);
        return std::nullopt;
    }
    // Existence is asked before length, so that a month found in no year gets its own message.
    if (!ever_has(month, 1, leap)) return "农历没有" + name;
    if (!ever_has(month, day, leap)) return "农历" + name + "没有" + lunar_day_name(day);
    return std::nullopt;
}

}  // namespace kinloom::dates
