/*
 * Turns a plain store into an encrypted one by building a separate copy, checking it, and renaming
 * it over the original. The plain store is folded into one file, counted and copied; the copy is
 * then opened twice, read-only to compare it with the counts, then writable to empty its vault
 * table. Each connection lives in its own block, so it is closed before the copy is synced and
 * renamed. Until that rename the code here leaves the plain store's records as they were, so a
 * failure only has to remove the copy.
 */
#include "encrypt_store.hpp"

#include <unistd.h>

#include <cstdio>
#include <map>

#include "durable_file.hpp"
#include "migrations.hpp"
#include "rows.hpp"
#include "statement.hpp"
#include "store_check.hpp"
#include "store_owner.hpp"

namespace kinloom::db {

namespace {

Status exec(sqlite3* conn, const char* sql) {
    if (sqlite3_exec(conn, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return std::unexpected(sqlite_error(conn));
    return {};
}

// Runs a query for a single number, the first column of its first row; a query that yields no row
// counts as 0.
Result<std::int64_t> number(sqlite3* conn, const std::string& sql) {
    auto stmt = Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::int64_t{0};
    return stmt->int64(0);
}

// What the copy must keep: each ordinary table's row count, the version and the id.
struct Census {
    std::map<std::string, std::int64_t> rows;
    std::int64_t version = 0;
    std::int64_t application_id = 0;
    friend bool operator==(const Census&, const Census&) = default;
};

// Collects the table names first and counts afterwards, one query per table. Virtual tables are
// left out, but the ordinary tables that back them are in the schema too and are counted.
Result<Census> census(sqlite3* conn) {
    Census out;
    auto stmt = Statement::prepare(conn,
                                   "SELECT name FROM sqlite_schema WHERE type = 'table' AND sql NOT LIKE 'CREATE "
                                   "VIRTUAL%' ORDER BY name");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<std::string> names;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        auto name = stmt->text(0);
        if (!name) return std::unexpected(std::move(name.error()));
        names.emplace_back(*name);
    }
    for (const std::string& name : names) {
        std::string quoted = "\"";
        // A quote inside a name is doubled, so a table called a"b is queried as "a""b".
        for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        auto n = number(conn, "SELECT COUNT(*) FROM " + quoted + "\"");
        if (!n) return std::unexpected(std::move(n.error()));
        out.rows[name] = *n;
    }
    auto version = number(conn, "PRAGMA user_version");
    auto id = number(conn, "PRAGMA application_id");
    if (!version || !id) return std::unexpected(AppError::database(SQLITE_ERROR, "无法读取数据文件的版本"));
    out.version = *version;
    out.application_id = *id;
    return out;
}

// The empty suffix stands for the file itself. Files that do not exist are passed over, so this
// can be called whether or not the copy was begun.
void remove_with_companions(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
}

AppError not_encrypted(const std::string& why) { return AppError::database(SQLITE_ERROR, "加密数据文件失败: " + why); }

}  // namespace

std::string encrypting_path(const std::string& store_path) { return store_path + ".encrypting"; }

Result<std::optional<VaultRecord>> read_plain_vault(const std::string& store_path) {
    auto conn = open_connection(store_path, SQLITE_OPEN_READONLY);
    if (!conn) return std::unexpected(std::move(conn.error()));
    // No readable table or no row: the vault has no password. A row that is
    // there but not text is damaged.
    auto stmt =
        Statement::prepare(conn->get(), "SELECT salt, verifier, encrypted_data_key FROM master_key WHERE id = 1");
    if (!stmt) return std::optional<VaultRecord>{};
    auto row = stmt->step();
    if (!row || !*row) return std::optional<VaultRecord>{};
    VaultRecord out;
    if (!read_texts(*stmt, {&out.salt, &out.verifier, &out.encrypted_data_key}))
        return std::unexpected(AppError::master_key_damaged());
    return std::optional<VaultRecord>{std::move(out)};
}

Status encrypt_plain_store(const std::string& path, RawKey key, const std::optional<VaultRecord>& vault,
                           const std::function<Status(sqlite3*)>& before) {
    const std::string target = encrypting_path(path);
    // VACUUM INTO refuses a target that already has content, so an interrupted attempt's copy has
    // to go first.
    remove_with_companions(target);

    Census expected;
    {
        auto plain = open_connection(path, SQLITE_OPEN_READWRITE);
        if (!plain) return std::unexpected(std::move(plain.error()));
        sqlite3* conn = plain->get();
        // Waits up to five seconds for a lock held by another connection before giving up.
        sqlite3_busy_timeout(conn, 5000);
        auto version = check_schema_version(conn);
        if (!version) return std::unexpected(std::move(version.error()));
        if (auto ours = check_owner(conn, *version); !ours) return ours;
        // Everything folded into the main file and no -wal left: the -wal of
        // the plain file must never meet the encrypted one.
        if (auto ok = exec(conn, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;"); !ok) return ok;
        if (before) {
            if (auto ok = before(conn); !ok) return ok;
        }
        // Counted after `before` has run and just ahead of the copy, so the figures describe the
        // store that is about to be copied.
        auto counted = census(conn);
        if (!counted) return std::unexpected(std::move(counted.error()));
        expected = std::move(*counted);

        // VACUUM INTO keeps user_version and application_id (sqlcipher_export does not).
        std::string uri = keyed_uri(target, key);
        auto stmt = Statement::prepare(conn, "VACUUM INTO ?1");
        if (!stmt) {
            wipe(uri);
            return std::unexpected(std::move(stmt.error()));
        }
        auto bound = stmt->bind(1, uri);
        // The URI is built from the key, so it is wiped on both paths. This happens before the
        // statement runs, which requires that bind has kept its own copy of the text.
        wipe(uri);
        if (!bound) return bound;
        if (auto ok = stmt->run(); !ok) {
            remove_with_companions(target);
            return ok;
        }
    }

    {
        auto copy = open_connection(target, SQLITE_OPEN_READONLY);
        if (!copy) {
            remove_with_companions(target);
            return std::unexpected(std::move(copy.error()));
        }
        // The key has to be applied before the first read, because SQLCipher cannot make sense of
        // the pages without it.
        Status checked = apply_key(copy->get(), key);
        if (checked) {
            auto sound = passes_integrity_check(copy->get());
            auto found = census(copy->get());
            // A failed integrity check is reported ahead of differing counts. A census that could
            // not be taken counts as a mismatch: 12 contacts expected and 11 found, or none
            // readable, both discard the copy.
            if (!sound || !*sound)
                checked = std::unexpected(not_encrypted("完整性检查未通过"));
            else if (!found || *found != expected)
                checked = std::unexpected(not_encrypted("记录数不一致"));
        }
        if (!checked) {
            // Closes the connection before its file and companions are unlinked.
            copy.value().reset();
            remove_with_companions(target);
            return checked;
        }
    }
    {
        // The vault row leaves the store: it lives in the key file from now on.
        auto copy = open_connection(target, SQLITE_OPEN_READWRITE);
        // A failed open is turned into a Status too, so one branch below cleans up for all three
        // steps.
        Status emptied = copy ? apply_key(copy->get(), key) : Status(std::unexpected(copy.error()));
        // Must come after the comparison: emptied earlier, master_key would count 0 against an
        // expected 1. The lookup skips stores without that table, where the DELETE would fail.
        if (emptied && expected.rows.contains("master_key")) emptied = exec(copy->get(), "DELETE FROM master_key");
        if (!emptied) {
            if (copy) copy.value().reset();
            remove_with_companions(target);
            return emptied;
        }
    }
    // The copy's content must be on disk before its name replaces the plain store, or a power cut
    // could leave the new name on incomplete data.
    if (!sync_file(target)) {
        remove_with_companions(target);
        return std::unexpected(not_encrypted("无法写入磁盘"));
    }
    // The key file before the rename: a kill between the two leaves the plain
    // store beside a key file with the same values, which unlocks as before.
    if (vault) {
        if (auto ok = write_key_file(path, *vault); !ok) {
            remove_with_companions(target);
            return ok;
        }
    }
    ::unlink((path + "-wal").c_str());
    ::unlink((path + "-shm").c_str());
    // If this fails, the plain store is still at its path, beside the key file when a vault was
    // given.
    if (::rename(target.c_str(), path.c_str()) != 0) {
        remove_with_companions(target);
        return std::unexpected(not_encrypted("无法替换数据文件"));
    }
    sync_folder_of(path);
    return {};
}

}  // namespace kinloom::db
