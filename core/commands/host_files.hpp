#pragma once

#include <string>

#include "../app_state.hpp"
#include "../db/backup.hpp"

// The window's file commands: backups saved to Downloads and a chosen
// backup file handed over in chunks, then opened. Without a window's host
// (the headless runner) they are refused.
namespace kinloom::commands {

struct SavedBackup {
    std::string file_name;
};
void append_json(std::string& out, const SavedBackup& saved);

// A new kinloom-backup-<time>.age in Downloads.
Result<SavedBackup> save_backup(AppState& state, const std::string& passphrase);
Status upload_backup_begin(AppState& state);
Status upload_backup_chunk(AppState& state, const std::string& data);
// Drops the handed-over file (also done after a restore or a failed preview).
Status upload_backup_discard(AppState& state);
Result<StoreCounts> inspect_uploaded_backup(AppState& state, const std::string& passphrase);
Result<StoreCounts> restore_uploaded_backup(AppState& state, const std::string& passphrase);

}  // namespace kinloom::commands
