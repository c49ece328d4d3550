#include "backup.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "../json_writer.hpp"
#include "migrations.hpp"
#include "pair_tokenizer.hpp"
#include "statement.hpp"
#include "store_check.hpp"

namespace kinloom {

void append_json(std::string& out, const StoreCounts& counts) {
    out += "{\"contacts\":";
    json_out::append_int(out, counts.contacts);
    out += ",\"relations\":";
    json_out::append_int(out, counts.relations);
    out += ",\"interactions\":";
    json_out::append_int(out, counts.interactions);
    out += '}';
}

}  // namespace kinloom

namespace kinloom::db {

namespace {

struct Closer {
    void operator()(sqlite3* c) const { sqlite3_close_v2(c); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

Result<Connection> open_file(const std::string& path, int flags) {
    register_pair_tokenizer();
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Connection conn(raw);
    if (rc != SQLITE_OK) return std::unexpected(raw ? sqlite_error(raw, rc) : AppError::database(rc, "out of memory"));
    sqlite3_extended_result_codes(raw, 1);
    return conn;
}

// "ok" from PRAGMA integrity_check, and nothing else.
Result<bool> is_sound(sqlite3* conn) {
    auto stmt = Statement::prepare(conn, "PRAGMA integrity_check");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return false;
    auto text = stmt->text(0);
    if (!text || *text != "ok") return false;
    auto more = stmt->step();
    if (!more) return std::unexpected(std::move(more.error()));
    return !*more;
}

Result<std::int64_t> count_of(sqlite3* conn, std::string_view sql) {
    auto stmt = Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return std::int64_t{0};
    return stmt->int64(0);
}

// Every table of `conn` with its columns.
Result<std::map<std::string, std::set<std::string>>> layout_of(sqlite3* conn) {
    std::map<std::string, std::set<std::string>> layout;
    auto stmt = Statement::prepare(conn,
                                   "SELECT m.name, p.name FROM sqlite_schema AS m, pragma_table_info(m.name) AS p "
                                   "WHERE m.type = 'table'");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    while (true) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return layout;
        auto table = stmt->text(0);
        auto column = stmt->text(1);
        if (!table || !column) return std::unexpected(AppError::invalid(kBackupDamaged));
        layout[std::string(*table)].insert(std::string(*column));
    }
}

// The tables and columns a new store has: a copy must have at least these.
Result<std::map<std::string, std::set<std::string>>> expected_layout() {
    auto fresh = open_file(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    if (auto ok = migrate(fresh->get()); !ok) return std::unexpected(std::move(ok.error()));
    return layout_of(fresh->get());
}

Status check_and_migrate(sqlite3* conn) {
    auto sound = is_sound(conn);
    if (!sound || !*sound) return std::unexpected(AppError::invalid(kBackupDamaged));

    auto version = count_of(conn, "PRAGMA user_version");
    if (!version) return std::unexpected(AppError::invalid(kBackupDamaged));
    if (*version > current_schema_version())
        return std::unexpected(AppError::invalid("这份备份来自更新版本的 Kinloom（数据版本 " +
                                                 std::to_string(*version) + "），本程序只支持到版本 " +
                                                 std::to_string(current_schema_version()) + "，请使用更新的 Kinloom"));

    // Even the oldest stores hold the first version's tables; a file without
    // them is no store, and migrating would only make it an empty one.
    auto before = layout_of(conn);
    if (!before) return std::unexpected(AppError::invalid(kBackupDamaged));
    for (const char* table : {"master_key", "contacts", "relations", "interactions", "settings"}) {
        if (!before->contains(table)) return std::unexpected(AppError::invalid(kBackupDamaged));
    }
    if (*version < current_schema_version()) {
        if (auto ok = migrate(conn); !ok) return std::unexpected(AppError::invalid(kBackupDamaged));
    }

    auto expected = expected_layout();
    if (!expected) return std::unexpected(std::move(expected.error()));
    auto after = layout_of(conn);
    if (!after) return std::unexpected(AppError::invalid(kBackupDamaged));
    for (const auto& [table, columns] : *expected) {
        auto found = after->find(table);
        if (found == after->end()) return std::unexpected(AppError::invalid(kBackupDamaged));
        for (const auto& column : columns) {
            if (!found->second.contains(column)) return std::unexpected(AppError::invalid(kBackupDamaged));
        }
    }
    // Without its vault row the restored store could never be unlocked.
    auto keys = count_of(conn, "SELECT COUNT(*) FROM master_key");
    if (!keys || *keys != 1) return std::unexpected(AppError::invalid(kBackupDamaged));
    return {};
}

}  // namespace

Result<std::string> store_directory(Database& db) {
    std::string file = db.with_connection([](sqlite3* conn) {
        const char* name = sqlite3_db_filename(conn, "main");
        return std::string(name ? name : "");
    });
    if (file.empty()) return std::unexpected(AppError::invalid("数据文件不在磁盘上，无法备份"));
    return std::filesystem::path(file).parent_path().string();
}

Status snapshot_into(Database& db, const std::string& path) {
    // VACUUM INTO reads in one transaction: the copy is one moment of the store.
    auto copied = db.with_connection([&](sqlite3* conn) -> Status {
        auto stmt = Statement::prepare(conn, "VACUUM INTO ?1");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, path); !ok) return ok;
        return stmt->run();
    });
    return copied;
}

Status check_snapshot(const std::string& path) {
    auto copy = open_file(path, SQLITE_OPEN_READONLY);
    if (!copy) return std::unexpected(std::move(copy.error()));
    // Mapping the file lets the check read the operating system's cache directly.
    sqlite3_exec(copy->get(), "PRAGMA mmap_size = 4294967296; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    // integrity_check's verdict without its seek of every row in every index,
    // four times the copy's own time on the 100,000-contact notebook.
    auto sound = passes_integrity_check(copy->get());
    if (!sound) return std::unexpected(std::move(sound.error()));
    if (!*sound) return std::unexpected(AppError::invalid("数据文件的完整性检查未通过，未创建备份"));
    return {};
}

Result<StoreCounts> prepare_snapshot(const std::string& path) {
    auto copy = open_file(path, SQLITE_OPEN_READWRITE);
    if (!copy) return std::unexpected(AppError::invalid(kBackupDamaged));
    sqlite3* conn = copy->get();
    if (auto ok = check_and_migrate(conn); !ok) return std::unexpected(std::move(ok.error()));

    StoreCounts counts;
    auto contacts = count_of(conn, "SELECT COUNT(*) FROM contacts");
    auto relations = count_of(conn, "SELECT COUNT(*) FROM relations");
    auto interactions = count_of(conn, "SELECT COUNT(*) FROM interactions");
    if (!contacts || !relations || !interactions) return std::unexpected(AppError::invalid(kBackupDamaged));
    counts.contacts = *contacts;
    counts.relations = *relations;
    counts.interactions = *interactions;
    return counts;
}

Status replace_with_snapshot(Database& db, const std::string& path) {
    auto copy = open_file(path, SQLITE_OPEN_READONLY);
    if (!copy) return std::unexpected(std::move(copy.error()));
    return db.with_connection([&](sqlite3* conn) -> Status {
        sqlite3_backup* backup = sqlite3_backup_init(conn, "main", copy->get(), "main");
        if (!backup) return std::unexpected(sqlite_error(conn));
        // All pages in one step: one write transaction, committed whole or not at all.
        int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) return std::unexpected(AppError::database(rc, sqlite3_errstr(rc)));
        return {};
    });
}

}  // namespace kinloom::db
