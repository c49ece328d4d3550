/*
 * Counts the relations, then selects one page of them within the same with_connection call,
 * writing the rows straight into the caller's string without building records.
 */
#include "relation_page.hpp"

#include "../json_writer.hpp"
#include "rows.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

// The list's columns from the table's one description.
constexpr auto kSelectRelationPageText = fixed_text<[] {
    return select_sql<kRelationsTable>() += " ORDER BY created_at DESC, id DESC LIMIT ?1 OFFSET ?2";
}>();

}  // namespace

Status append_relation_page_json(Database& db, std::int64_t page, std::int64_t page_size, std::string& out) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto count = Statement::prepare(conn, "SELECT COUNT(*) FROM relations");
        if (!count) return std::unexpected(std::move(count.error()));
        // COUNT(*) yields a row even for an empty table, so only the step's error is checked, not
        // whether a row came.
        if (auto row = count->step(); !row) return std::unexpected(std::move(row.error()));
        auto total = count->int64(0);
        if (!total) return std::unexpected(std::move(total.error()));

        auto stmt = Statement::prepare(conn, kSelectRelationPageText.view());
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, page_size); !ok) return ok;
        // Pages count from zero: with a page size of 50, page 0 skips nothing and page 2 skips 100
        // rows.
        if (auto ok = stmt->bind(2, page * page_size); !ok) return ok;
        return write_page(*stmt, kRelationJsonKeys, *total, page, page_size, "relations", out);
    });
}

}  // namespace kinloom::db
