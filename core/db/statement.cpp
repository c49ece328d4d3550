/*
 * Wraps SQLite statements so that failures come back as AppError values instead of result codes. A
 * statement is prepared, has its parameters bound, is stepped row by row or run to its end, and is
 * finalised by its destructor. Column readers look at the current row, so they belong after a step
 * that returned true. The connection pointer is kept beside the statement only to word errors and
 * is not closed here.
 */
#include "statement.hpp"

#include <cerrno>

#include "../utf8.hpp"

namespace kinloom::db {

AppError sqlite_error(sqlite3* conn) { return sqlite_error(conn, sqlite3_extended_errcode(conn)); }

// The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778 or 0x30A, gives
// 0x0A, which is SQLITE_IOERR. The full code still goes into the error.
AppError sqlite_error(sqlite3* conn, int code) {
    // SQLite says "disk I/O error" for some writes that met a full disk.
    const int primary = code & 0xff;
    // An I/O error alone does not say why; the operating system's errno tells a full disk or an
    // exhausted quota from other failures.
    const int system = conn ? sqlite3_system_errno(conn) : 0;
    if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && (system == ENOSPC || system == EDQUOT)))
        return AppError::database(code, "磁盘空间不足");
    const char* msg = conn ? sqlite3_errmsg(conn) : sqlite3_errstr(code);
    return AppError::database(code, msg ? msg : sqlite3_errstr(code));
}

Result<Statement> Statement::prepare(sqlite3* conn, std::string_view sql) {
    // The store is opened by the first unlock: before it, nothing can be read.
    if (!conn) return std::unexpected(AppError::app_locked());
    sqlite3_stmt* stmt = nullptr;
    // The length is passed because a string_view need not end in a zero byte.
    int rc = sqlite3_prepare_v2(conn, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return std::unexpected(sqlite_error(conn, rc));
    }
    return Statement(conn, stmt);
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Status Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's text may go away
    // before the statement is stepped.
    int rc = sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(conn_, rc));
    return {};
}

Status Statement::bind(int index, std::int64_t value) {
    int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(conn_, rc));
    return {};
}

Result<bool> Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return std::unexpected(sqlite_error(conn_, rc));
}

Status Statement::run() {
    for (;;) {
        auto more = step();
        if (!more) return std::unexpected(more.error());
        if (!*more) return {};
    }
}

// The view points into SQLite's own memory: it holds until the next step or the statement's end,
// so copy what must last longer.
Result<std::string_view> Statement::text(int column) {
    auto s = unchecked_text(column);
    if (!s || !is_valid_utf8(*s)) return std::unexpected(text_error(column));
    return *s;
}

// Works out afterwards why text() refused the column, so its tests run from the type to the bytes;
// reaching the last line means that the text was there but failed the UTF-8 check.
AppError Statement::text_error(int column) {
    int type = sqlite3_column_type(stmt_, column);
    if (type == SQLITE_NULL)
        return AppError::database(SQLITE_MISMATCH, "Invalid column type Null at index: " + std::to_string(column) +
                                                       ", name: " + sqlite3_column_name(stmt_, column));
    if (type != SQLITE_TEXT)
        return AppError::database(SQLITE_MISMATCH, "Invalid column type " +
                                                       std::string(type == SQLITE_INTEGER ? "Integer"
                                                                   : type == SQLITE_FLOAT ? "Real"
                                                                                          : "Blob") +
                                                       " at index: " + std::to_string(column) +
                                                       ", name: " + sqlite3_column_name(stmt_, column));
    // A TEXT value without a pointer means that SQLite ran out of memory.
    if (!sqlite3_column_text(stmt_, column)) return sqlite_error(conn_, SQLITE_NOMEM);
    return AppError::database(SQLITE_MISMATCH, "invalid UTF-8 in column " + std::to_string(column));
}

Result<std::int64_t> Statement::int64(int column) {
    int type = sqlite3_column_type(stmt_, column);
    // Checked first because sqlite3_column_int64 would convert quietly, giving 0 for NULL and 5
    // for the text "5".
    if (type != SQLITE_INTEGER)
        return std::unexpected(
            AppError::database(SQLITE_MISMATCH, "Invalid column type at index: " + std::to_string(column) +
                                                    ", name: " + sqlite3_column_name(stmt_, column)));
    return sqlite3_column_int64(stmt_, column);
}

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        if (*p >= 0x80) {
            std::size_t len = utf8_char_length(p, static_cast<std::size_t>(end - p));
            // Zero means that no valid character starts here, which includes one cut off by the
            // end.
            if (len == 0) return false;
            p += len;
            continue;
        }
        // ASCII: skip it eight bytes at a time where it runs on.
        ++p;
        while (end - p >= 8) {
            std::uint64_t w;
            __builtin_memcpy(&w, p, 8);
            // A set high bit marks a non-ASCII byte among the eight; the outer loop then walks up
            // to it byte by byte.
            if (w & 0x8080808080808080ULL) break;
            p += 8;
        }
    }
    return true;
}

}  // namespace kinloom::db
