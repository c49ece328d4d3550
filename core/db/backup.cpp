/*
 * Writes a store out as a plain SQLite file and turns such a file back into a keyed store. Going
 * out, pages are read through SQLite and sent one by one to a descriptor. Coming back,
 * load_backup_image puts the bytes in an in-memory database, checks and migrates it there and
 * counts its rows; build_restored_store then copies the rows from that image into a new encrypted
 * file. The second step relies on the first having brought the image to the current layout. Faults
 * found in the backup's content are mostly reported as one error, kBackupDamaged.
 */
#include "backup.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "../json_writer.hpp"
#include "durable_file.hpp"
#include "migrations.hpp"
#include "rows.hpp"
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

// Bytes 18 and 19 of the header: 1 is the rollback journal, 2 is WAL. The
// copy leaves as a plain file for any sqlite3, and memory takes no WAL.
constexpr std::size_t kWriteVersionOffset = 18;

// "ok" from PRAGMA integrity_check, and nothing else.
Result<bool> is_sound(sqlite3* conn) {
    // A sound database answers with the single row "ok", a damaged one with rows describing
    // problems. The second step makes sure that nothing follows the "ok".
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

using Layout = std::map<std::string, std::vector<std::string>>;

// Every ordinary table of `schema` with its columns, in their order.
Result<Layout> layout_of(sqlite3* conn, std::string_view schema = "main") {
    Layout layout;
    // The schema name is spliced in both as an identifier and as a literal, so it must be a fixed
    // name such as main or fresh. Virtual tables are left out, but the tables that back a
    // full-text index are ordinary ones and still appear.
    const std::string sql =
        "SELECT m.name, p.name FROM \"" + std::string(schema) + "\".sqlite_schema AS m, pragma_table_info(m.name, '" +
        std::string(schema) +
        "') AS p WHERE m.type = 'table' AND m.sql NOT LIKE 'CREATE VIRTUAL%' ORDER BY m.name, p.cid";
    auto stmt = Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    while (true) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return layout;
        auto table = stmt->text(0);
        auto column = stmt->text(1);
        if (!table || !column) return std::unexpected(AppError::invalid(kBackupDamaged));
        layout[std::string(*table)].emplace_back(*column);
    }
}

Status exec(sqlite3* conn, const std::string& sql) {
    if (sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::unexpected(sqlite_error(conn));
    return {};
}

// Doubles embedded quotes, so a name like a"b becomes "a""b" and stays a single identifier.
std::string quoted(std::string_view name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A fresh store's tables and columns: a backup must have at least these.
Result<Layout> expected_layout() {
    // Built by running the migrations on an empty database, so the expected layout follows them
    // with no separate list to keep up.
    auto fresh = open_connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!fresh) return std::unexpected(std::move(fresh.error()));
    if (auto ok = migrate(fresh->get()); !ok) return std::unexpected(std::move(ok.error()));
    return layout_of(fresh->get());
}

// Extra tables and columns are accepted and column order is ignored; only something missing fails.
bool holds_all(const Layout& found, const Layout& expected) {
    for (const auto& [table, columns] : expected) {
        auto it = found.find(table);
        if (it == found.end()) return false;
        std::set<std::string> have(it->second.begin(), it->second.end());
        for (const auto& column : columns) {
            if (!have.contains(column)) return false;
        }
    }
    return true;
}

// The order matters: integrity before any content is read, the version before the layout is
// judged, and the old tables before migrating.
Status check_and_migrate(sqlite3* conn) {
    auto sound = is_sound(conn);
    if (!sound || !*sound) return std::unexpected(AppError::invalid(kBackupDamaged));

    auto version = count_of(conn, "PRAGMA user_version");
    if (!version) return std::unexpected(AppError::invalid(kBackupDamaged));
    // A newer store may have a layout unknown here, so it is refused with its own message before
    // the table checks could call it damaged.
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

    // A failure here concerns the scratch database, not the backup, so its own error is passed on.
    auto expected = expected_layout();
    if (!expected) return std::unexpected(std::move(expected.error()));
    // Read again, because migrating may have added tables and columns since `before`.
    auto after = layout_of(conn);
    if (!after || !holds_all(*after, *expected)) return std::unexpected(AppError::invalid(kBackupDamaged));
    // A backup from before encryption holds its vault row; a later one none
    // (the vault is in the key file). Either way the row is not restored.
    auto keys = count_of(conn, "SELECT COUNT(*) FROM master_key");
    if (!keys || *keys > 1) return std::unexpected(AppError::invalid(kBackupDamaged));
    return {};
}

// Sends the whole buffer or fails: the kernel may take only part of it, so the loop moves on by
// what was accepted.
Status send_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; otherwise SIGPIPE would by default
        // end the process.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // send works on sockets only; a plain file or a pipe reports ENOTSOCK and gets the same
        // bytes through write.
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, p, size);
        // Zero counts as failure too, since a call that makes no progress would repeat forever.
        if (n <= 0) return std::unexpected(AppError::invalid(std::string("写入备份失败: ") + std::strerror(errno)));
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// Tables not copied: the vault is the live key file's, and the search
// indexes' own tables follow the interactions by their triggers.
bool filled_by_the_store(const std::string& table) {
    return table == "master_key" || table.starts_with("interactions_fts") || table.starts_with("interactions_pairs");
}

}  // namespace

Status stream_pages(sqlite3* conn, int fd) {
    // One statement, one read transaction: every page from the same moment,
    // through the pager, so decrypted.
    auto stmt = Statement::prepare(conn, "SELECT data FROM sqlite_dbpage('main')");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    bool first = true;
    for (;;) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return {};
        // The blob belongs to the statement and goes stale at the next step, so the page is sent
        // before moving on.
        const void* data = sqlite3_column_blob(stmt->handle(), 0);
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt->handle(), 0));
        // Only the first page holds the file header. It is patched in a copy, as SQLite's own
        // buffer must not be changed, and the size test keeps both bytes inside the page.
        if (first && size > kWriteVersionOffset + 1) {
            std::string page(static_cast<const char*>(data), size);
            page[kWriteVersionOffset] = page[kWriteVersionOffset + 1] = 1;
            if (auto ok = send_all(fd, page.data(), page.size()); !ok) return ok;
        } else if (auto ok = send_all(fd, data, size); !ok) {
            return ok;
        }
        first = false;
    }
}

// The whole stream runs within one with_connection call, so a slow reader at `fd` prolongs that
// call until the last page is sent.
Status stream_store(Database& db, int fd) {
    return db.with_connection([&](sqlite3* conn) { return stream_pages(conn, fd); });
}

Result<BackupImage> load_backup_image(std::string&& bytes) {
    // An SQLite header is 100 bytes and starts with a 16-byte magic whose last byte is NUL, hence
    // the explicit length. The size check also keeps the header write below in range.
    if (bytes.size() < 100 || bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)
        return std::unexpected(AppError::invalid(kBackupDamaged));
    bytes[kWriteVersionOffset] = bytes[kWriteVersionOffset + 1] = 1;

    auto opened = open_connection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!opened) return std::unexpected(std::move(opened.error()));
    BackupImage image{std::move(*opened), {}};
    sqlite3* conn = image.conn.get();
    // Must come from SQLite's allocator: the flags below let SQLite grow the buffer, as a
    // migration may need, and free it on close. It also frees it when sqlite3_deserialize fails,
    // so no path here does.
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    if (!buffer) return std::unexpected(AppError::database(SQLITE_NOMEM, "out of memory"));
    std::copy(bytes.begin(), bytes.end(), buffer);
    // Taken before `bytes` is cleared, after which its size would be 0.
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    // The backup's plain bytes live in memory only, and are overwritten when freed.
    std::memset(bytes.data(), 0, bytes.size());
    bytes.clear();
    int rc = sqlite3_deserialize(conn, "main", buffer, size, size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) return std::unexpected(AppError::invalid(kBackupDamaged));
    if (auto ok = check_and_migrate(conn); !ok) return std::unexpected(std::move(ok.error()));

    // Counted after migration, so the numbers describe the rows as a restore would find them.
    auto contacts = count_of(conn, "SELECT COUNT(*) FROM contacts");
    auto relations = count_of(conn, "SELECT COUNT(*) FROM relations");
    auto interactions = count_of(conn, "SELECT COUNT(*) FROM interactions");
    if (!contacts || !relations || !interactions) return std::unexpected(AppError::invalid(kBackupDamaged));
    image.counts = {*contacts, *relations, *interactions};
    return image;
}

// Creates the keyed file, attaches it to the image and copies all rows in one transaction. When a
// later step fails, nothing here deletes the file at `path`.
Status build_restored_store(BackupImage& image, const std::string& path, RawKey key) {
    {
        auto opened = open_connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!opened) return std::unexpected(std::move(opened.error()));
        // The key is applied before migrate writes the first page, so the file is encrypted from
        // its start. The enclosing block closes this connection before the file is attached.
        if (auto ok = apply_key(opened->get(), key); !ok) return ok;
        if (auto ok = migrate(opened->get()); !ok) return ok;
    }
    // The keyed store is attached to the backup's connection in memory (a
    // keyed connection would key whatever it attaches); only rows cross.
    sqlite3* conn = image.conn.get();
    {
        // Path and key are bound rather than spliced into the SQL, so quotes in a path need no
        // escaping.
        auto attach = Statement::prepare(conn, "ATTACH DATABASE ?1 AS fresh KEY ?2");
        if (!attach) return std::unexpected(std::move(attach.error()));
        std::string raw = raw_key_text(key);
        auto bound = attach->bind(1, path);
        if (bound) bound = attach->bind(2, raw);
        // Wiped before the result is looked at, so the failure return leaves no key text in `raw`
        // either.
        wipe(raw);
        if (!bound) return bound;
        if (auto ok = attach->run(); !ok) return ok;
    }
    // Each exit after the attach has to call this, outside a transaction, because SQLite refuses
    // to detach within one.
    auto detach = [&] { sqlite3_exec(conn, "DETACH DATABASE fresh", nullptr, nullptr, nullptr); };

    // The new store's layout decides what is copied; extra tables or columns in the backup stay
    // behind.
    auto fresh = layout_of(conn, "fresh");
    if (!fresh) {
        detach();
        return std::unexpected(std::move(fresh.error()));
    }
    // If this fails no transaction has begun, so detaching is enough and `fail` is not needed.
    if (auto ok = exec(conn, "PRAGMA fresh.secure_delete = ON; BEGIN IMMEDIATE"); !ok) {
        detach();
        return ok;
    }
    // Both sides name the columns in the same order, as in INSERT INTO fresh."t" ("a", "b") SELECT
    // "a", "b" FROM main."t", so a migrated backup with another column order still copies
    // correctly.
    auto copy_table = [&](const std::string& table, const std::vector<std::string>& columns) -> Status {
        std::string list;
        for (const auto& column : columns) list += (list.empty() ? "" : ", ") + quoted(column);
        return exec(conn, "INSERT INTO fresh." + quoted(table) + " (" + list + ") SELECT " + list + " FROM main." +
                              quoted(table));
    };
    // Rolls back first, since the detach would be refused while the transaction is open.
    auto fail = [&](AppError error) -> Status {
        sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
        detach();
        return std::unexpected(std::move(error));
    };
    // The positions last: a relation's insert clears them.
    for (const auto& [table, columns] : *fresh) {
        if (filled_by_the_store(table) || table == "graph_positions") continue;
        if (auto ok = copy_table(table, columns); !ok) return fail(AppError::invalid(kBackupDamaged));
    }
    if (fresh->contains("graph_positions")) {
        if (auto ok = copy_table("graph_positions", fresh->at("graph_positions")); !ok)
            return fail(AppError::invalid(kBackupDamaged));
    }
    // A row the backup brought that points nowhere is a damaged backup.
    auto dangling = count_of(conn, "SELECT COUNT(*) FROM pragma_foreign_key_check(NULL, 'fresh')");
    // Tables are copied in the map's name order, not parents first, so references are checked once
    // everything is in and before the commit.
    if (!dangling || *dangling != 0) return fail(AppError::invalid(kBackupDamaged));
    if (auto ok = exec(conn, "COMMIT"); !ok) return fail(ok.error());
    // Detached before the sync, so SQLite has let go of the file by the time sync_file handles it;
    // success is reported only after that.
    detach();
    if (!sync_file(path)) return std::unexpected(AppError::invalid("无法写入恢复的数据"));
    return {};
}

}  // namespace kinloom::db
