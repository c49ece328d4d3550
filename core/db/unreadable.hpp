#pragma once

#include <cstdint>

#include "../error.hpp"
#include "database.hpp"

namespace kinloom::db {

// How many contacts, relations and interactions hold a value that is not
// valid text (the lists show it with U+FFFD in its place).
Result<std::int64_t> count_unreadable_records(Database& db);

}  // namespace kinloom::db
