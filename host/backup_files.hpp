#pragma once

#include <optional>
#include <string_view>

#include "app_state.hpp"
#include "bridge.hpp"

// Backup files for the document. The core's backup commands take any path;
// the document never names one. It asks for a backup in Downloads (the host
// reserves the file there) and hands over a chosen backup file chunk by
// chunk (the host keeps it in a temporary file without a name, closed once
// done with); the path-taking commands themselves are for the headless
// runner only.
namespace kinloom::host {

// kinloom::invoke for requests from the document, with the backup file
// requests answered here:
//   save_backup {passphrase} -> {"fileName"}: a new kinloom-backup-<time>.age
//     in Downloads, never replacing a file already there;
//   upload_backup_begin {} -> null: starts a new upload (dropping any other);
//   upload_backup_chunk {data: Base64} -> null: appends to it;
//   upload_backup_discard {} -> null: drops it (the document is done with it);
//   inspect_uploaded_backup {passphrase} and restore_uploaded_backup
//     {passphrase}: inspect_backup and restore_store on the upload; the
//     upload is dropped after a restore and after any failure.
Reply invoke_from_document(AppState& state, std::string_view name, std::string_view args_json);

// The upload requests, which need no store: nothing for any other name.
std::optional<Reply> answer_upload(std::string_view name, std::string_view args_json);

// restore_uploaded_backup {passphrase} into a store made for it just now
// (after a refused start): restore_store on the upload without the vault's
// gate, for there is no vault yet.
Reply restore_upload_into_new_store(AppState& state, std::string_view args_json);

}  // namespace kinloom::host
