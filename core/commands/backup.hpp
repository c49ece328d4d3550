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

// Replaces the whole store by the backup at `path`, after saving the current
// store as backups/before-restore-<time>.age in the data directory, encrypted
// with the same passphrase. On success the vault is locked: the restored
// store's own master password opens it. On failure nothing has changed.
Result<StoreCounts> restore_store(AppState& state, const std::string& path, const std::string& passphrase);

// The folder the store lives in, where a restore leaves its automatic backup
// (backups/), so the question before a restore can say where that is.
Result<std::string> get_data_folder(AppState& state);

}  // namespace kinloom::commands
