/*
 * Counts interactions per month and type and per day, and ranks contact tags, with three queries
 * that each fill their own part of one Activity. The public function opens a read transaction
 * first and keeps it until the last query ends, so the parts describe the same moment of the
 * store. An error in one query discards the whole result. Date ranges are compared as text, which
 * works because zero-padded year-month-day strings sort in time order.
 */
#include "activity.hpp"

#include <cstdio>

#include "../tags.hpp"
#include "rows.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

using namespace std::chrono;

std::string month_text(year_month ym) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u", static_cast<int>(ym.year()), static_cast<unsigned>(ym.month()));
    return text;
}

std::string day_text(year_month_day d) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return text;
}

// Creates the twelve months first, so a month without interactions still appears, then merges the
// grouped rows into them in a single forward pass.
Status read_months(sqlite3* conn, year_month first, Activity& out) {
    for (int i = 0; i < 12; ++i) out.months.push_back({month_text(first + months(i)), {}});
    // The bounds are bare months. For a first month of 2024-03 they are '2024-03' and '2025-03':
    // '2024-03-01' sorts after its own prefix and is included, while '2025-03-01' sorts after the
    // upper bound and is left out. A null type and an empty one fall into the same group.
    auto stmt = Statement::prepare(conn,
                                   "SELECT substr(date, 1, 7), IFNULL(interaction_type, ''), COUNT(*) FROM "
                                   "interactions WHERE date >= ?1 AND date < ?2 AND date GLOB "
                                   "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' GROUP BY 1, 2 ORDER BY 1, 2");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    // From the first month's first day to the day after the last month.
    if (auto ok = bind_texts(*stmt, {out.months.front().month, month_text(first + months(12))}); !ok) return ok;
    // The position carries over from row to row, which relies on the query returning months in
    // ascending order.
    std::size_t at = 0;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return {};
        std::string month;
        std::string type;
        read_record_text(*stmt, 0, month);
        read_record_text(*stmt, 1, type);
        auto count = stmt->int64(2);
        if (!count) return std::unexpected(std::move(count.error()));
        while (at < out.months.size() && out.months[at].month < month) ++at;
        // The GLOB checks digits, not real months, so '2024-13-01' gets this far as "2024-13". The
        // position then rests on 2025-01, nothing matches, and the row is dropped without
        // disturbing later ones.
        if (at == out.months.size() || out.months[at].month != month) continue;
        out.months[at].by_type.emplace_back(std::move(type), *count);
    }
}

Status read_days(sqlite3* conn, year_month_day today, Activity& out) {
    const sys_days last{today};
    auto stmt = Statement::prepare(conn,
                                   "SELECT substr(date, 1, 10), COUNT(*) FROM interactions WHERE date >= ?1 AND "
                                   "date < ?2 AND date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' GROUP BY "
                                   "1 ORDER BY 1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    // Today plus the 363 days before it makes 364, or 52 whole weeks. The upper bound is tomorrow
    // and exclusive, so a date stored with a time of day today still counts.
    if (auto ok =
            bind_texts(*stmt, {day_text(year_month_day{last - days(363)}), day_text(year_month_day{last + days(1)})});
        !ok)
        return ok;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return {};
        auto count = stmt->int64(1);
        if (!count) return std::unexpected(std::move(count.error()));
        auto& day = out.days.emplace_back();
        read_record_text(*stmt, 0, day.date);
        day.count = *count;
    }
}

// The dashboard's own statement and count, so the two agree tag for tag.
Status read_top_tags(sqlite3* conn, Activity& out) {
    auto stmt = Statement::prepare(conn, "SELECT tags FROM contacts WHERE tags != ''");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    // Tag texts are packed end to end, with the end offset of each. Texts "ab" and "cde" give ends
    // 2 and 5. The views are built after the loop because a growing string may move its bytes and
    // leave earlier views dangling.
    std::string bytes;
    std::vector<std::size_t> ends;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        bool repaired = false;
        bytes += lossy_column_text(stmt->handle(), 0, repaired);
        ends.push_back(bytes.size());
    }
    std::vector<std::string_view> texts;
    texts.reserve(ends.size());
    std::size_t begin = 0;
    for (std::size_t end : ends) {
        texts.emplace_back(bytes.data() + begin, end - begin);
        begin = end;
    }
    out.top_tags = count_tags(texts);
    if (out.top_tags.size() > 10) out.top_tags.resize(10);
    return {};
}

}  // namespace

Result<Activity> activity(Database& db, year_month_day today) {
    return db.with_connection([&](sqlite3* conn) -> Result<Activity> {
        auto snapshot = Transaction::begin(conn, Transaction::Kind::Read);
        if (!snapshot) return std::unexpected(std::move(snapshot.error()));
        Activity out;
        const year_month this_month{today.year(), today.month()};
        // Eleven months back makes the current month the twelfth: 2025-02 starts at 2024-03.
        if (auto ok = read_months(conn, this_month - months(11), out); !ok)
            return std::unexpected(std::move(ok.error()));
        if (auto ok = read_days(conn, today, out); !ok) return std::unexpected(std::move(ok.error()));
        if (auto ok = read_top_tags(conn, out); !ok) return std::unexpected(std::move(ok.error()));
        return out;
    });
}

}  // namespace kinloom::db
