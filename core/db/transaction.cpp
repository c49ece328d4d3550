#include "transaction.hpp"

#include "statement.hpp"

namespace kinloom::db {

namespace {

Status exec(sqlite3* conn, const char* sql) {
    if (sqlite3_exec(conn, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return std::unexpected(sqlite_error(conn));
    return {};
}

}  // namespace

Result<Transaction> Transaction::begin(sqlite3* conn, Kind kind) {
    // Already inside one (a caller's own savepoint): its statements share it.
    if (!sqlite3_get_autocommit(conn)) return Transaction(nullptr);
    if (auto ok = exec(conn, kind == Kind::Write ? "BEGIN IMMEDIATE" : "BEGIN"); !ok)
        return std::unexpected(std::move(ok.error()));
    if (kind == Kind::Read) {
        // A deferred transaction takes its snapshot at the first read; take it now.
        if (auto ok = exec(conn, "SELECT 1 FROM sqlite_master LIMIT 1"); !ok) {
            sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
            return std::unexpected(std::move(ok.error()));
        }
    }
    return Transaction(conn);
}

Transaction::~Transaction() {
    if (conn_ && !sqlite3_get_autocommit(conn_)) sqlite3_exec(conn_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Transaction::commit() {
    sqlite3* conn = conn_;
    conn_ = nullptr;
    if (!conn) return {};
    if (auto ok = exec(conn, "COMMIT"); !ok) {
        if (!sqlite3_get_autocommit(conn)) sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        return ok;
    }
    return {};
}

}  // namespace kinloom::db
