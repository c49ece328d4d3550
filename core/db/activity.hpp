#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "../error.hpp"
#include "../records.hpp"
#include "database.hpp"

// The year of keeping in touch, counted in SQL for the dashboard's charts.
namespace kinloom::db {

struct MonthActivity {
    std::string month;                                          // YYYY-MM
    std::vector<std::pair<std::string, std::int64_t>> by_type;  // by type text
};

struct DayActivity {
    std::string date;  // YYYY-MM-DD
    std::int64_t count = 0;
};

struct Activity {
    std::vector<MonthActivity> months;  // twelve, oldest first, empty ones too
    std::vector<DayActivity> days;      // only days with interactions, oldest first
    std::vector<TagStat> top_tags;      // at most ten
};

// The twelve months ending with `today`'s month, the 364 days ending with
// `today`, and the ten most used tags as the dashboard counts them.
Result<Activity> activity(Database& db, std::chrono::year_month_day today);

}  // namespace kinloom::db
