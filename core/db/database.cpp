#include "database.hpp"

#include "migrations.hpp"
#include "pair_tokenizer.hpp"
#include "statement.hpp"
#include "store_file.hpp"
#include "store_owner.hpp"

namespace kinloom {

namespace {

Status exec_batch(sqlite3* conn, const char* sql) {
    int rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(db::sqlite_error(conn));
    return {};
}

}  // namespace

Result<Database> Database::open(const std::string& path) {
    auto file = db::prepare_store_file(path);
    if (!file) return std::unexpected(std::move(file.error()));

    db::register_pair_tokenizer();
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Connection conn(raw);
    // A failed start closes the connection and leaves no file it made behind.
    auto fail = [&](AppError error) -> Result<Database> {
        conn.reset();
        db::remove_if_created(*file);
        return std::unexpected(std::move(error));
    };
    if (rc != SQLITE_OK) return fail(raw ? db::sqlite_error(raw) : AppError::database(rc, sqlite3_errstr(rc)));
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    db::make_private(*file);
    // Deleted and wiped text is overwritten, not left in free pages.
    if (auto ok = exec_batch(raw, "PRAGMA secure_delete=ON;"); !ok) return fail(ok.error());

    // Before anything is written: a store from a newer program, or another
    // program's file, stays untouched.
    auto version = db::check_schema_version(raw);
    if (!version) return fail(version.error());
    if (auto ours = db::check_owner(raw, *version); !ours) return fail(ours.error());
    if (auto ok = exec_batch(raw, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !ok) return fail(ok.error());
    if (auto ok = db::migrate(raw); !ok) return fail(ok.error());
    return Database(std::move(conn));
}

Database::~Database() = default;

}  // namespace kinloom
