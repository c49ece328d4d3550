#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "../error.hpp"

// Whose file this is. Kinloom stores carry their own `PRAGMA application_id`
// (set by a migration step); stores made before that step carry none and are
// recognised by their tables.
namespace kinloom::db {

// "Knlm".
inline constexpr std::int32_t kApplicationId = 0x4B6E6C6D;

// Refuses, before anything is written, a file with another program's id, or
// with tables but no id and not exactly the tables a Kinloom store of its
// `version` has. An empty file is Kinloom's to fill.
Status check_owner(sqlite3* conn, int version);

}  // namespace kinloom::db
