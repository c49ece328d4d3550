/*
 * Builds one page of a contact's interactions as JSON, appended to the caller's string. It first
 * counts all the contact's rows for the total, then selects just the page and hands that statement
 * to write_page. Both queries run inside one with_connection call, and the first failure ends the
 * work.
 */
#include "timeline.hpp"

#include "../json_writer.hpp"
#include "rows.hpp"
#include "statement.hpp"

namespace kinloom::db {

Status append_timeline_json(Database& db, std::string_view contact_id, std::int64_t page, std::int64_t page_size,
                            std::string& out) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto count = Statement::prepare(conn, "SELECT COUNT(*) FROM interactions WHERE contact_id = ?1");
        if (!count) return std::unexpected(std::move(count.error()));
        if (auto ok = count->bind(1, contact_id); !ok) return ok;
        // COUNT(*) yields a row even for a contact without interactions, so only an error needs
        // checking; the total is then 0.
        if (auto row = count->step(); !row) return std::unexpected(std::move(row.error()));
        auto total = count->int64(0);
        if (!total) return std::unexpected(std::move(total.error()));

        // Ties on the day keep the order they were recorded in, newest first,
        // so pages never overlap.
        auto stmt = Statement::prepare(conn,
                                       "SELECT id, contact_id, interaction_type, content, date, created_at FROM "
                                       "interactions WHERE contact_id = ?1 ORDER BY date DESC, created_at DESC, id "
                                       "DESC LIMIT ?2 OFFSET ?3");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, contact_id); !ok) return ok;
        if (auto ok = stmt->bind(2, page_size); !ok) return ok;
        // Pages count from 0: page 2 of size 20 skips 40 rows.
        if (auto ok = stmt->bind(3, page * page_size); !ok) return ok;
        return write_page(*stmt, kInteractionJsonKeys, *total, page, page_size, "interactions", out);
    });
}

}  // namespace kinloom::db
