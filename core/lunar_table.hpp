#pragma once

#include <cstdint>
#include <iterator>

// The lunar calendar as printed in China, one row per lunar year from 1900 to
// 2100 (lunar_table.cpp is generated from lunar-javascript).
namespace kinloom::lunar_table {

inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2100;

struct YearRow {
    // The Gregorian month and day of 正月初一, in the same Gregorian year.
    std::uint8_t new_year_month;
    std::uint8_t new_year_day;
    // The number of the month doubled by a leap month after it; 0 for none.
    std::uint8_t leap_month;
    // Bit i set: the i-th month of the year in order (a leap month counted in
    // its place) has 30 days, else 29.
    std::uint16_t long_months;
};

// `year` within [kFirstYear, kLastYear].
const YearRow& year_row(int year);

}  // namespace kinloom::lunar_table
