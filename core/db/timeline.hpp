#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "database.hpp"

// One contact's interactions, newest first, a page at a time.
namespace kinloom::db {

// Appends {"total":N,"page":P,"page_size":S,"interactions":[...]}, the
// interactions as the list commands write them.
Status append_timeline_json(Database& db, std::string_view contact_id, std::int64_t page, std::int64_t page_size,
                            std::string& out);

}  // namespace kinloom::db
