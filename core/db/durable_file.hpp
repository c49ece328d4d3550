#pragma once

#include <expected>
#include <string>

// Files that must reach the disk whole or not at all.
namespace kinloom::db {

// Writes `bytes` to `path` through `path`.new (mode 0600): write, fsync,
// rename, fsync of the folder. The error is the errno of the failed step.
std::expected<void, int> write_file_durably(const std::string& path, const std::string& bytes);

// fsync of the folder holding `path`, so a rename or unlink in it lasts.
void sync_folder_of(const std::string& path);

// fsync of the file at `path`; false when it cannot be opened or synced.
bool sync_file(const std::string& path);

}  // namespace kinloom::db
