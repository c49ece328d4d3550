#pragma once

#include <string>

#include "../app_state.hpp"
#include "../db/backup.hpp"

// Encrypted backups of the whole store, in the age format with a passphrase,
// and restoring from them.
namespace kinloom::commands {

// Writes a backup of the whole store to `path` (replaced whole, never left
// half-written).
Status backup_store(AppState& state, const std::string& path, const std::string& passphrase);

// Opens the backup at `path` and says what it holds; changes nothing.
Result<StoreCounts> inspect_backup(AppState& state, const std::string& path, const std::string& passphrase);

// Replaces the whole store by a fresh one holding the rows of the backup at
// `path`, after saving the current store as backups/before-restore-<time>.age
// in the data directory, encrypted with the same passphrase. The restored
// store is encrypted with the notebook's own data key, so the master password
// stays the one in use. On success the vault is locked. On failure nothing
// has changed.
Result<StoreCounts> restore_store(AppState& state, const std::string& path, const std::string& passphrase);

// The automatic backup taken before a plain store is encrypted:
// backups/before-encryption-<time>.age, with the master password.
Status write_encryption_backup(sqlite3* plain, const std::string& data_dir, const std::string& password);

// The folder the store lives in, where a restore leaves its automatic backup
// (backups/), so the question before a restore can say where that is.
Result<std::string> get_data_folder(AppState& state);

}  // namespace kinloom::commands
