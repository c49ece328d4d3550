/*
 * Wraps one SQLite prepared statement so that callers get Result values instead of return codes. A
 * statement is prepared, its parameters are bound, and then it is stepped row by row with columns
 * read in between, or run to the end when rows are not wanted. SQLite failures pass through
 * sqlite_error, which pairs the code with a message. A column of the wrong type is reported as
 * SQLITE_MISMATCH rather than converted, and text is handed out only once is_valid_utf8 accepts
 * it.
 */
#include "statement.hpp"

namespace kinloom::db {

AppError sqlite_error(sqlite3* conn) { return sqlite_error(conn, sqlite3_extended_errcode(conn)); }

AppError sqlite_error(sqlite3* conn, int code) {
    // sqlite3_errmsg describes the latest call on the connection, so this must run before conn is
    // used again. Without a connection only the generic text for the code is available.
    const char* msg = conn ? sqlite3_errmsg(conn) : sqlite3_errstr(code);
    return AppError::database(code, msg ? msg : sqlite3_errstr(code));
}

Result<Statement> Statement::prepare(sqlite3* conn, std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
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
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before
    // step(). Parameter indexes start at 1, column indexes at 0.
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

Result<std::string_view> Statement::text(int column) {
    int type = sqlite3_column_type(stmt_, column);
    if (type == SQLITE_NULL)
        return std::unexpected(
            AppError::database(SQLITE_MISMATCH, "Invalid column type Null at index: " + std::to_string(column) +
                                                    ", name: " + sqlite3_column_name(stmt_, column)));
    if (type != SQLITE_TEXT)
        return std::unexpected(
            AppError::database(SQLITE_MISMATCH, "Invalid column type " +
                                                    std::string(type == SQLITE_INTEGER ? "Integer"
                                                                : type == SQLITE_FLOAT ? "Real"
                                                                                       : "Blob") +
                                                    " at index: " + std::to_string(column) +
                                                    ", name: " + sqlite3_column_name(stmt_, column)));
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The type is already known to be TEXT, so a null pointer here means that memory ran out.
    if (!p) return std::unexpected(sqlite_error(conn_, SQLITE_NOMEM));
    // The length is asked for after the text so that both refer to the same UTF-8 form. The view
    // points into SQLite's memory and is valid only until the next step() or the end of the
    // statement.
    std::string_view s(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    if (!is_valid_utf8(s))
        return std::unexpected(
            AppError::database(SQLITE_MISMATCH, "invalid UTF-8 in column " + std::to_string(column)));
    return s;
}

Result<std::int64_t> Statement::int64(int column) {
    int type = sqlite3_column_type(stmt_, column);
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
        // Fast path over ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            __builtin_memcpy(&w, p, 8);
            if (w & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p >= end) break;
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        std::uint32_t cp;
        // C0 and C1 could only begin overlong forms and 80 to BF are continuation bytes, so none
        // of them may lead.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (end - p < len) return false;
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E4 BD A0 gives 0x4, then 0x13D, then 0x4F60.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Well-formed bytes can still be invalid: E0 80 80 decodes to 0 (overlong), ED A0 80 to
        // the surrogate 0xD800, F4 90 80 80 to 0x110000.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += len;
    }
    return true;
}

}  // namespace kinloom::db
