#pragma once

#include <expected>
#include <string>

// Setting a store the program refused aside, so a new notebook can start in
// its place: the file is renamed, never deleted, and never renamed over
// another file. No GTK here.
namespace kinloom::host {

// Renames `store`, its -wal, -shm and -journal companions and its key files
// (kinloom.key and kinloom.key.bak beside it, as ".key" and ".key.bak") to
// "<store>.set-aside-<YYYYMMDD-HHMMSS>[-n]" + the same suffix and gives the
// new name of the store itself. The companions go first: a new store made at
// `store` must never meet the old one's write-ahead log.
std::expected<std::string, std::string> set_store_aside(const std::string& store);

// Undoes set_store_aside after the new notebook failed: removes the files a
// new store left at `store` and moves the set-aside ones back.
void put_store_back(const std::string& store, const std::string& aside);

}  // namespace kinloom::host
