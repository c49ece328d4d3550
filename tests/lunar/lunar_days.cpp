// Prints the lunar date of every Gregorian day the table covers, one line
// each: "YYYY-MM-DD year month day leap"; check_days.mjs compares the lines
// with lunar-javascript. Exits non-zero if a day does not convert back.
#include <cstdio>

#include "dates.hpp"

int main() {
    using namespace kinloom::dates;
    const auto first = *lunar_to_gregorian({kFirstLunarYear, 1, 1, false});
    int failures = 0;
    for (Date day = first;; day = add_days(day, 1)) {
        auto lunar = gregorian_to_lunar(day);
        if (!lunar) break;
        if (lunar_to_gregorian(*lunar) != day) {
            std::fprintf(stderr, "%s does not convert back\n", format_iso(day).c_str());
            ++failures;
        }
        std::printf("%s %d %d %d %d\n", format_iso(day).c_str(), lunar->year, lunar->month, lunar->day,
                    lunar->leap ? 1 : 0);
    }
    return failures ? 1 : 0;
}
