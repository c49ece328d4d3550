#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"

// Every date rule of the program: calendar days, the local day, yearly dates
// and the lunar calendar. A date here is a calendar day with no time of day.
namespace kinloom::dates {

struct Date {
    int year = 1970;
    int month = 1;
    int day = 1;
    friend auto operator<=>(const Date&, const Date&) = default;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);
bool is_valid(const Date& date);

// Days since 1970-01-01 and back.
std::int64_t to_days(const Date& date);
Date from_days(std::int64_t days);
Date add_days(const Date& date, std::int64_t days);
std::int64_t days_between(const Date& from, const Date& to);
// 0 = Sunday ... 6 = Saturday.
int weekday(const Date& date);

// "YYYY-MM-DD" exactly, a real day.
std::optional<Date> parse_iso(std::string_view text);
std::string format_iso(const Date& date);

// The user's calendar day now, in the local time zone.
Date local_today();

// The day a command was asked about: `text` as YYYY-MM-DD, or the local
// calendar day when it is missing; anything else is "日期无效: …".
Result<Date> requested_day(const std::optional<std::string>& text);
// The local calendar day of a stored date: "YYYY-MM-DD" as it is, an
// RFC 3339 time ("...T...Z" or with an offset) as the day it falls on here.
std::optional<Date> local_day_of(std::string_view stored);

// A yearly Gregorian date in `year`: February 29 falls on February 28 in a
// common year.
Date gregorian_in_year(int month, int day, int year);

// Lunar calendar, lunar years kFirstLunarYear..kLastLunarYear.
inline constexpr int kFirstLunarYear = 1900;
inline constexpr int kLastLunarYear = 2100;

struct LunarDate {
    int year = 0;
    int month = 1;  // 1..12
    int day = 1;    // 1..30
    bool leap = false;
    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

// The leap month of a lunar year, 0 when it has none.
int lunar_leap_month(int year);
// Days in a month of a lunar year; 0 when the year has no such month.
int lunar_month_days(int year, int month, bool leap);

std::optional<Date> lunar_to_gregorian(const LunarDate& date);
std::optional<LunarDate> gregorian_to_lunar(const Date& date);

// A yearly lunar date in lunar year `year`, as a Gregorian day: a leap-month
// date in a year without that leap month falls in the ordinary month, and
// day 30 in a 29-day month on day 29. Nothing outside the table's years.
std::optional<Date> lunar_in_year(int month, int day, bool leap, int year);

// Why a remembered date is not a date, or nothing when it is one. `year` is
// optional; a lunar date without a year must occur in some year of the table.
std::optional<std::string> date_problem(int month, int day, std::optional<int> year, bool lunar, bool leap);

}  // namespace kinloom::dates
