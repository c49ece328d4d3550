#pragma once

#include <string_view>

#include "../records.hpp"
#include "database.hpp"

// Rewriting a relation or an interaction in place.
namespace kinloom::db {

// "未找到记录: <id>" when no row has the id; the foreign-key error when a
// contact is missing, exactly as on creation.
Status update_relation(Database& db, const UpdateRelationRequest& req);
Status update_interaction(Database& db, const UpdateInteractionRequest& req);

}  // namespace kinloom::db
