#pragma once

#include <string>

#include "../app_state.hpp"
#include "../records.hpp"

// Editing what exists: a relation, an interaction, the master password, and
// starting over when the password is lost.
namespace kinloom::commands {

// Edits (edit_commands.cpp)
Status update_relation(AppState& state, const UpdateRelationRequest& req);
Status update_interaction(AppState& state, const UpdateInteractionRequest& req);

// The master password (password_change.cpp)
Status change_master_password(AppState& state, const std::string& current, const std::string& next);
// Works locked or not: what wipe_all_data does, for the forgotten password.
Status start_over(AppState& state);

}  // namespace kinloom::commands
