#include "store_owner.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "migrations.hpp"
#include "pair_tokenizer.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

constexpr const char* kNotOurs = "不是 Kinloom 的数据文件";

Result<std::int64_t> read_number(sqlite3* conn, std::string_view sql) {
    auto stmt = Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    // A query without rows counts as 0, which check_owner takes as no id or no tables.
    if (!*row) return 0;
    return stmt->int64(0);
}

// Every table's columns with their declared types, in a fixed order.
Result<std::string> layout(sqlite3* conn) {
    auto stmt =
        Statement::prepare(conn,
                           "SELECT m.name, p.name, p.type FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                           "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                           "ORDER BY m.name, p.cid");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::string out;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return out;
        for (int column = 0; column < 3; ++column) {
            auto text = stmt->unchecked_text(column);
            // Each column becomes one line, such as "t|c|TEXT" for column c of table t. A value
            // that is not text leaves its field empty.
            out.append(text ? *text : std::string_view{}).push_back(column == 2 ? '\n' : '|');
        }
    }
}

// The tables the steps up to `version` make, built in memory.
Result<std::string> kinloom_layout(int version) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> conn(raw, &sqlite3_close_v2);
    if (rc != SQLITE_OK) return std::unexpected(AppError::database(rc, sqlite3_errstr(rc)));
    // The contents' pairs index is made with its own tokenizer.
    add_pair_tokenizer(raw);
    // Stores from before versions hold the first step's tables.
    version = std::max(version, 1);
    for (const Migration& step : migrations()) {
        if (step.version > version) break;
        if (sqlite3_exec(raw, step.sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return std::unexpected(sqlite_error(raw));
    }
    return layout(raw);
}

}  // namespace

Status check_owner(sqlite3* conn, int version) {
    auto id = read_number(conn, "PRAGMA application_id");
    if (!id) return std::unexpected(std::move(id.error()));
    if (*id != kApplicationId && *id != 0) return std::unexpected(AppError::store_refused(kNotOurs));

    auto tables = read_number(conn, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    if (!tables) return std::unexpected(std::move(tables.error()));
    if (*tables == 0) return {};

    // Our id does not excuse other tables or columns: a store that every
    // command could use for a session must also open at the next start.
    auto found = layout(conn);
    if (!found) return std::unexpected(std::move(found.error()));
    auto expected = kinloom_layout(version);
    if (!expected) return std::unexpected(std::move(expected.error()));
    if (*found != *expected) return std::unexpected(AppError::store_refused(kNotOurs));
    return {};
}

}  // namespace kinloom::db
