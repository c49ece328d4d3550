#pragma once

#include <cstdint>
#include <string>

#include "../error.hpp"
#include "database.hpp"

namespace kinloom {

// The two failures of opening a backup, as the user reads them.
inline constexpr const char* kBackupPasswordWrong = "备份密码错误";
inline constexpr const char* kBackupDamaged = "备份文件已损坏或格式不对";

// What a backup holds, as its preview and restore replies show it.
struct StoreCounts {
    std::int64_t contacts = 0;
    std::int64_t relations = 0;
    std::int64_t interactions = 0;
};

void append_json(std::string& out, const StoreCounts& counts);

}  // namespace kinloom

// The store's side of backups: every page of the store, decrypted, streamed
// as one moment of it (no plain copy on disk); a backup's plain store taken
// into memory and checked; and a fresh store built from it. Encryption of the
// backup file is the caller's.
namespace kinloom::db {

// Writes every page of `conn`'s main database, in order, to `fd`, all read
// in one read transaction: a plain SQLite file, however the store is keyed.
Status stream_pages(sqlite3* conn, int fd);
// The same under the store's lock.
Status stream_store(Database& db, int fd);

// A backup's store in memory: sound, of a known version, migrated to this
// program's, with the tables every store has and at most one vault row.
struct BackupImage {
    OwnedConnection conn;
    StoreCounts counts;
};

// Takes `bytes` (a whole plain SQLite file) into memory and checks it. Every
// fault of the file itself is kBackupDamaged.
Result<BackupImage> load_backup_image(std::string&& bytes);

// Builds a new store at `path` (absent), keyed with `key`, with this
// program's own schema, and copies into it the rows of the known tables and
// columns of `image` (nothing else of the backup's schema comes along: no
// trigger, view or table of its own, and no vault row). Synced.
Status build_restored_store(BackupImage& image, const std::string& path, RawKey key);

}  // namespace kinloom::db
