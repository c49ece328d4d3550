#pragma once

#include <cstdint>
#include <string>

#include "../error.hpp"
#include "database.hpp"

namespace kinloom {

// The failures of opening a backup, as the user reads them.
inline constexpr const char* kBackupPasswordWrong = "备份密码错误";
inline constexpr const char* kBackupDamaged = "备份文件已损坏或格式不对";
inline constexpr const char* kBackupTooCostly = "备份的加密强度超出范围";

// What a backup holds, as its preview and restore replies show it.
struct StoreCounts {
    std::int64_t contacts = 0;
    std::int64_t relations = 0;
    std::int64_t interactions = 0;
};

void append_json(std::string& out, const StoreCounts& counts);

}  // namespace kinloom

// The store's side of backups: a consistent copy of the whole file, the
// checks a copy must pass before it may replace the store, and the
// replacement itself. Encryption is the caller's.
namespace kinloom::db {

// The directory of the store file (the data directory).
Result<std::string> store_directory(Database& db);

// Writes a copy of the whole store (every table and row) into `path`, which
// must be empty or absent.
Status snapshot_into(Database& db, const std::string& path);

// integrity_check's verdict on the copy at `path` (store_check.hpp); it takes
// no lock of the store.
Status check_snapshot(const std::string& path);

// Makes the copy at `path` fit to replace the store: it must be a sound
// SQLite file holding a store with its vault row; an older store is migrated
// in place, a newer one refused. Nothing else is touched. Every fault of the
// copy itself is kBackupDamaged.
Result<StoreCounts> prepare_snapshot(const std::string& path);

// The vault row's verifier in the prepared copy at `path`.
Result<std::string> snapshot_verifier(const std::string& path);

// Replaces the whole store by the prepared copy at `path`, in one write
// transaction on the live connection under the store's lock: on any failure
// the store stays as it was.
Status replace_with_snapshot(Database& db, const std::string& path);

}  // namespace kinloom::db
