/*
 * Walks every row of three tables and counts those with a text or blob value that is not valid
 * UTF-8. An SQLite error ends the walk and is returned in place of a partial count.
 */
#include "unreadable.hpp"

#include "statement.hpp"

namespace kinloom::db {

namespace {

constexpr const char* kTables[] = {
    "SELECT * FROM contacts",
    "SELECT * FROM relations",
    "SELECT * FROM interactions",
};

// Stops at the first bad value, so a row adds 1 to the count however many of its values are bad.
bool row_is_unreadable(Statement& stmt) {
    sqlite3_stmt* handle = stmt.handle();
    const int columns = sqlite3_column_count(handle);
    for (int column = 0; column < columns; ++column) {
        const int type = sqlite3_column_type(handle, column);
        if (type != SQLITE_TEXT && type != SQLITE_BLOB) continue;
        // Read as a blob, text arrives as stored, without conversion. SQLite gives a null pointer
        // for a zero-length blob, hence the empty literal below.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(handle, column));
        if (!is_valid_utf8({bytes ? bytes : "", size})) return true;
    }
    return false;
}

}  // namespace

Result<std::int64_t> count_unreadable_records(Database& db) {
    return db.with_connection([](sqlite3* conn) -> Result<std::int64_t> {
        std::int64_t count = 0;
        for (const char* sql : kTables) {
            auto stmt = Statement::prepare(conn, sql);
            if (!stmt) return std::unexpected(std::move(stmt.error()));
            for (;;) {
                auto more = stmt->step();
                if (!more) return std::unexpected(std::move(more.error()));
                if (!*more) break;
                count += row_is_unreadable(*stmt);
            }
        }
        return count;
    });
}

}  // namespace kinloom::db
