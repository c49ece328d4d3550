#pragma once

#include <optional>
#include <string>
#include <vector>

#include "../app_state.hpp"
#include "../json_writer.hpp"
#include "../records.hpp"

// The command handlers. The command table decodes their arguments and applies
// the vault gate before calling them.
namespace kinloom::commands {

// Vault (vault_commands.cpp)
Result<bool> check_has_master_password(AppState& state);
Status setup_master_password(AppState& state, const std::string& password);
Status unlock(AppState& state, const std::string& password);
Status lock(AppState& state);
Result<bool> is_unlocked(AppState& state);

// Contacts
Result<Contact> create_contact(AppState& state, const CreateContactRequest& req);
// The list replies arrive already encoded, streamed from the store.
Result<json_out::Encoded> get_contacts(AppState& state);
// One contact as the list gives it, so a change updates one row, not the list.
Result<Contact> get_contact(AppState& state, const std::string& id);
Status update_contact(AppState& state, const UpdateContactRequest& req);
Status delete_contact(AppState& state, const std::string& id);

// Relations
Result<Relation> create_relation(AppState& state, const CreateRelationRequest& req);
Result<json_out::Encoded> get_relations(AppState& state);
Status delete_relation(AppState& state, const std::string& id);

// Interactions
Result<Interaction> create_interaction(AppState& state, const CreateInteractionRequest& req);
Result<json_out::Encoded> get_interactions(AppState& state, const std::optional<std::string>& contact_id);
Status delete_interaction(AppState& state, const std::string& id);

Result<DashboardStats> get_dashboard(AppState& state);

// Settings
Result<AppSettings> get_settings(AppState& state);
Status save_settings(AppState& state, const AppSettings& settings);

// Export and wipe
Result<std::string> export_data(AppState& state);
Status wipe_all_data(AppState& state);

}  // namespace kinloom::commands
