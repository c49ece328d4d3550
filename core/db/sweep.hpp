#pragma once

#include <string>

// What interrupted work can leave beside the store, removed at every start.
namespace kinloom::db {

// The copy of an encryption or restore cut short (never adopted), a key file
// half written, and the temporary files of backups and restores.
void sweep_leftovers(const std::string& store_path);

}  // namespace kinloom::db
