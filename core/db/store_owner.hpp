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

// What a Kinloom store is, for the start and for a restore alike: its
// application id is Kinloom's (or none, in stores from before the id), and
// its tables, columns and their types are exactly those a Kinloom store of
// its `version` has. Refuses anything else before anything is written. An
// empty file is Kinloom's to fill.
Status check_owner(sqlite3* conn, int version);

}  // namespace kinloom::db
