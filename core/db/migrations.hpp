#pragma once

#include <sqlite3.h>

#include <span>

#include "../error.hpp"

// The store's schema, as numbered steps. `PRAGMA user_version` holds the
// number of the last step a store has had; a store with none has had none.
namespace kinloom::db {

struct Migration {
    int version;
    // One batch of SQL, run inside the migration's transaction.
    const char* sql;
};

std::span<const Migration> migrations();

// The version a store has once every step has run.
int current_schema_version();

// Reads the store's version; refuses a store newer than this program
// before anything is written to it.
Result<int> check_schema_version(sqlite3* conn);

// Runs the steps the store has not had, all in one transaction, and records
// the new version. A store at the current version is not written to.
Status migrate(sqlite3* conn);

}  // namespace kinloom::db
