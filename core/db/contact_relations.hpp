#pragma once

#include <string>
#include <string_view>

#include "database.hpp"

namespace kinloom::db {

// The relations of one contact, from or to it, newest first, as get_relations
// writes them: a person's page needs these, not every relation there is.
Status append_contact_relations_json(Database& db, std::string_view contact_id, std::string& out);

}  // namespace kinloom::db
