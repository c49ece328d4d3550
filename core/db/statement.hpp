#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "../error.hpp"

namespace kinloom::db {

// The current failure of `conn` as the database error.
AppError sqlite_error(sqlite3* conn);
AppError sqlite_error(sqlite3* conn, int code);

// A prepared statement, finalised when it goes out of scope. Every SQL text
// is a fixed string; values only ever travel as positional parameters.
class Statement {
public:
    static Result<Statement> prepare(sqlite3* conn, std::string_view sql);

    Statement(Statement&& other) noexcept : conn_(other.conn_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    Status bind(int index, std::string_view text);
    Status bind(int index, std::int64_t value);

    // Steps once: true when a row is available, false when done.
    Result<bool> step();

    // Runs a statement that returns no rows (or whose rows are not needed).
    Status run();

    // Column readers; text must be valid UTF-8 and not null.
    Result<std::string_view> text(int column);
    Result<std::int64_t> int64(int column);

    // The text of a TEXT column without the UTF-8 check, for writers that
    // make the check on their own pass over the bytes; nothing when the
    // column is not text. text_error gives what text() fails with.
    std::optional<std::string_view> unchecked_text(int column) {
        if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return std::nullopt;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (!p) return std::nullopt;
        return std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    AppError text_error(int column);

    sqlite3_stmt* handle() const { return stmt_; }

private:
    Statement(sqlite3* conn, sqlite3_stmt* stmt) : conn_(conn), stmt_(stmt) {}

    sqlite3* conn_;
    sqlite3_stmt* stmt_;
};

bool is_valid_utf8(std::string_view s);

}  // namespace kinloom::db
