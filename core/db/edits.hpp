#pragma once

#include <string_view>

#include "../records.hpp"
#include "database.hpp"

// Rewriting a relation, an interaction or the vault row in place.
namespace kinloom::db {

// "未找到记录: <id>" when no row has the id; the foreign-key error when a
// contact is missing, exactly as on creation.
Status update_relation(Database& db, const UpdateRelationRequest& req);
Status update_interaction(Database& db, const UpdateInteractionRequest& req);

// Replaces the three texts of the existing vault row in one statement, so the
// row holds either the old password's wrapping or the new one's.
Status rewrap_master_key(Database& db, std::string_view salt, std::string_view verifier,
                         std::string_view encrypted_data_key);

}  // namespace kinloom::db
