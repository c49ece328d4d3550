#pragma once

#include <sqlite3.h>

#include "../error.hpp"

// The verdict of PRAGMA integrity_check on a store, reached in a fraction of
// its time on a large one.
namespace kinloom::db {

// True when integrity_check would answer "ok": quick_check (every page,
// b-tree, cell and record, the free list, NOT NULL and CHECK constraints),
// then, for each index, that it holds exactly its table's rows (compared as
// order-free digests of a scan of each, where integrity_check looks every row
// up in every index) and, when unique, no key twice. Tables the digests do
// not fit (WITHOUT ROWID, partial or expression indexes) get integrity_check
// itself. `conn` must allow registering a function.
Result<bool> passes_integrity_check(sqlite3* conn);

}  // namespace kinloom::db
