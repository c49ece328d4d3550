#pragma once

#include <string>

#include "../error.hpp"

// The store's file and its -wal and -shm companions on disk, before and
// around SQLite: private modes, read-only paths named, no empty file left by
// a failed first start. Names that are not plain paths (":memory:", URIs)
// are left to SQLite.
namespace kinloom::db {

struct StoreFile {
    std::string path;
    bool plain = false;    // a file-system path we can check
    bool created = false;  // made by this start (removed again if the start fails)
};

// Refuses a store whose file, companion or folder this process cannot write,
// naming the path, and creates a missing store file readable by its owner
// only. Nothing is written when it fails.
Result<StoreFile> prepare_store_file(const std::string& path);

// Takes group and other access away from the file and its companions
// (a read-only file stays read-only).
void make_private(const StoreFile& file);

// After a failed start: removes what this start created.
void remove_if_created(const StoreFile& file);

}  // namespace kinloom::db
