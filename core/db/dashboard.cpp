/*
 * Gathers the dashboard's figures: three table counts, the recent interactions and the tag
 * statistics. One lock spans all the statements, so no other caller of this Database can write
 * between them. The first failure ends the work with its error, and partly filled figures are
 * never returned.
 */
#include "../tags.hpp"
#include "database.hpp"
#include "rows.hpp"

namespace kinloom {

namespace {

Result<std::int64_t> count_rows(sqlite3* conn, std::string_view sql) {
    auto stmt = db::Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    // COUNT(*) gives one row even for an empty table, so this is reached only by a query of
    // another kind.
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

    auto recent = db::Statement::prepare(conn_.get(), db::kSelectRecentInteractions);
    if (!recent) return std::unexpected(std::move(recent.error()));
    auto recent_rows = db::read_all<Interaction>(*recent);
    if (!recent_rows) return std::unexpected(std::move(recent_rows.error()));
    stats.recent_interactions = std::move(*recent_rows);

    // The comparison also drops NULL tags, since NULL != '' is not true in SQL.
    auto tags = db::Statement::prepare(conn_.get(), "SELECT tags FROM contacts WHERE tags != ''");
    if (!tags) return std::unexpected(std::move(tags.error()));
    // The list of tag texts, packed end to end in one buffer: one allocation
    // instead of one per contact.
    std::string tag_bytes;
    // Offsets, not views, because tag_bytes may move as it grows. Texts "a,b" and "cd" pack to
    // "a,bcd" with ends 3 and 5, which the second loop cuts into bytes 0 to 3 and 3 to 5.
    std::vector<std::size_t> tag_ends;
    for (;;) {
        auto more = tags->step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        auto text = tags->text(0);
        if (!text) return std::unexpected(std::move(text.error()));
        tag_bytes += *text;
        tag_ends.push_back(tag_bytes.size());
    }
    // Built only after the last append; tag_bytes must stay unchanged while these views are in
    // use.
    std::vector<std::string_view> tag_texts;
    tag_texts.reserve(tag_ends.size());
    std::size_t begin = 0;
    for (std::size_t end : tag_ends) {
        tag_texts.emplace_back(tag_bytes.data() + begin, end - begin);
        begin = end;
    }
    stats.tag_stats = count_tags(tag_texts);
    return stats;
}

}  // namespace kinloom
