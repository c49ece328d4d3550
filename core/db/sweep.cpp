/*
 * Deletes leftovers by fixed names, then by prefix in the store's folder. Missing files are
 * normal, so failures go unreported. Matching files go even if in use, so run it before any backup
 * or restore starts.
 */
#include "sweep.hpp"

#include <unistd.h>

#include <filesystem>

#include "encrypt_store.hpp"
#include "key_file.hpp"

namespace kinloom::db {

namespace {

constexpr const char* kTemporaryPrefixes[] = {".kinloom-snapshot-", ".kinloom-restore-", ".kinloom-fresh-"};

}  // namespace

void sweep_leftovers(const std::string& store_path) {
    // The empty suffix is the copy itself.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((encrypting_path(store_path) + suffix).c_str());
    ::unlink((key_file_path(store_path) + ".new").c_str());
    ::unlink((key_copy_path(store_path) + ".new").c_str());
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(store_path).parent_path();
    // A bare file name has no parent path.
    if (folder.empty()) folder = ".";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        for (const char* prefix : kTemporaryPrefixes) {
            if (name.starts_with(prefix)) std::filesystem::remove(entry.path(), ec);
        }
    }
}

}  // namespace kinloom::db
