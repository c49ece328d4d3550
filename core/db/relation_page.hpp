#pragma once

#include <cstdint>
#include <string>

#include "database.hpp"

// The relations list a page at a time, newest first, for a list that shows
// 200,000 of them without reading them all.
namespace kinloom::db {

// Appends {"total":N,"page":P,"page_size":S,"relations":[...]}, the relations
// as get_relations writes them and in its order (ties by id, so pages never
// overlap).
Status append_relation_page_json(Database& db, std::int64_t page, std::int64_t page_size, std::string& out);

}  // namespace kinloom::db
