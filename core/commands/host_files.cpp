/*
 * Bridges the backup commands to the window's host, which reserves the path a new backup is
 * written to and holds the upload in progress. An upload runs through begin, then chunks, then a
 * preview or a restore, which ask the host for the uploaded path and hand it to the backup
 * functions. Nothing is kept here between calls, and a command stops with host_of's error when
 * there is no host.
 */
#include "host_files.hpp"

#include <filesystem>

#include "../host_services.hpp"
#include "../json_writer.hpp"
#include "backup.hpp"

namespace kinloom::commands {

namespace {

Result<HostServices*> host_of(AppState& state) {
    if (state.host == nullptr) return std::unexpected(AppError::invalid("这个命令只在窗口中可用"));
    return state.host;
}

}  // namespace

void append_json(std::string& out, const SavedBackup& saved) {
    out += "{\"fileName\":";
    json_out::append_string(out, saved.file_name);
    out += "}";
}

Result<SavedBackup> save_backup(AppState& state, const std::string& passphrase) {
    auto host = host_of(state);
    if (!host) return std::unexpected(host.error());
    auto path = (*host)->reserve_backup_file();
    if (!path) return std::unexpected(path.error());
    // The path is reserved before the backup is written, so a failed backup has to remove it or a
    // useless file would stay behind.
    if (auto saved = backup_store(state, *path, passphrase); !saved) {
        (*host)->remove_file(*path);
        return std::unexpected(saved.error());
    }
    // Only the name goes into the reply, not the full path.
    return SavedBackup{std::filesystem::path(*path).filename().string()};
}

Status upload_backup_begin(AppState& state) {
    auto host = host_of(state);
    if (!host) return std::unexpected(host.error());
    return (*host)->begin_upload();
}

Status upload_backup_chunk(AppState& state, const std::string& data) {
    auto host = host_of(state);
    if (!host) return std::unexpected(host.error());
    return (*host)->append_upload(data);
}

Status upload_backup_discard(AppState& state) {
    auto host = host_of(state);
    if (!host) return std::unexpected(host.error());
    (*host)->discard_upload();
    return {};
}

// Only a preview that succeeded keeps the upload, for the restore that may
// follow; after a failure the document sends the file again.
Result<StoreCounts> inspect_uploaded_backup(AppState& state, const std::string& passphrase) {
    auto host = host_of(state);
    if (!host) return std::unexpected(host.error());
    auto path = (*host)->uploaded_path();
    if (!path) return std::unexpected(path.error());
    auto counts = inspect_backup(state, *path, passphrase);
    if (!counts) (*host)->discard_upload();
    return counts;
}

Result<StoreCounts> restore_uploaded_backup(AppState& state, const std::string& passphrase) {
    auto host = host_of(state);
    if (!host) return std::unexpected(host.error());
    auto path = (*host)->uploaded_path();
    if (!path) return std::unexpected(path.error());
    // Unlike the preview, a restore drops the upload on success and failure alike, so another try
    // starts with a new upload.
    auto counts = restore_store(state, *path, passphrase);
    (*host)->discard_upload();
    return counts;
}

}  // namespace kinloom::commands
