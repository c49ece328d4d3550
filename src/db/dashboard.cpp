/*
 * Collects the dashboard's figures: three row counts, the ten interactions with the latest dates,
 * and tag statistics. One guard is held from the first query to the last, and the first query that
 * fails ends the method with its error, so a partly filled result is not returned.
 */
#include "../tags.hpp"
#include "database.hpp"
#include "rows.hpp"

namespace kinloom {

namespace {

// COUNT(*) yields one row even for an empty table, so zero arrives as a value and a missing row is
// treated as an error.
Result<std::int64_t> count_rows(sqlite3* conn, std::string_view sql) {
    auto stmt = db::Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::unexpected(AppError::database(SQLITE_ERROR, "Query returned no rows"));
    return stmt->int64(0);
}

}  // namespace

Result<DashboardStats> Database::get_dashboard() {
    auto guard = hold();
    DashboardStats stats;

    auto contacts = count_rows(conn_.get(), "SELECT COUNT(*) FROM contacts");
    if (!contacts) return std::unexpected(std::move(contacts.error()));
    auto relations = count_rows(conn_.get(), "SELECT COUNT(*) FROM relations");
    if (!relations) return std::unexpected(std::move(relations.error()));
    auto interactions = count_rows(conn_.get(), "SELECT COUNT(*) FROM interactions");
    if (!interactions) return std::unexpected(std::move(interactions.error()));
    stats.contact_count = *contacts;
    stats.relation_count = *relations;
    stats.interaction_count = *interactions;

    // `date` is a TEXT column, so the order is that of strings; it matches time order only for
    // formats that sort that way, such as year-month-day. Rows with equal dates have no fixed
    // order.
    auto recent = db::Statement::prepare(conn_.get(),
                                         "SELECT id, contact_id, interaction_type, content, date, created_at FROM "
                                         "interactions ORDER BY date DESC LIMIT 10");
    if (!recent) return std::unexpected(std::move(recent.error()));
    auto recent_rows = db::read_all<Interaction>(*recent);
    if (!recent_rows) return std::unexpected(std::move(recent_rows.error()));
    stats.recent_interactions = std::move(*recent_rows);

    // The condition also drops NULL tags, since comparing NULL with '' is not true in SQL.
    auto tags = db::Statement::prepare(conn_.get(), "SELECT tags FROM contacts WHERE tags != ''");
    if (!tags) return std::unexpected(std::move(tags.error()));
    std::vector<std::string> tag_texts;
    for (;;) {
        // Two layers of result: an error outside, and inside it false once the rows have run out.
        auto more = tags->step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        auto text = tags->text(0);
        if (!text) return std::unexpected(std::move(text.error()));
        // Each text becomes a string of its own before the next step, because SQLite's column
        // buffers do not last beyond it.
        tag_texts.emplace_back(*text);
    }
    stats.tag_stats = count_tags(tag_texts);
    return stats;
}

}  // namespace kinloom
