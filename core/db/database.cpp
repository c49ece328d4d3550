#include "database.hpp"

#include "migrations.hpp"
#include "statement.hpp"

namespace kinloom {

namespace {

Status exec_batch(sqlite3* conn, const char* sql) {
    int rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(db::sqlite_error(conn, sqlite3_extended_errcode(conn)));
    return {};
}

}  // namespace

Result<Database> Database::open(const std::string& path) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection conn(raw);
    if (rc != SQLITE_OK) {
        if (!raw) return std::unexpected(AppError::database(rc, sqlite3_errstr(rc)));
        return std::unexpected(db::sqlite_error(raw, sqlite3_extended_errcode(raw)));
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);

    // Before anything is written: a store from a newer program stays untouched.
    if (auto version = db::check_schema_version(raw); !version) return std::unexpected(version.error());
    if (auto ok = exec_batch(raw, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !ok)
        return std::unexpected(ok.error());

    Database database(std::move(conn));
    {
        auto guard = database.hold();
        // On failure the connection closes as `database` goes out of scope.
        if (auto ok = db::migrate(database.conn_.get()); !ok) return std::unexpected(ok.error());
    }
    return database;
}

Database::~Database() = default;

}  // namespace kinloom
