/*
 * Connects the command table to the database for contacts, relations, interactions, settings, the
 * dashboard, export and wiping. Most commands hand their request to state.db and return its result
 * or error unchanged. The list commands instead let the database append finished JSON to the
 * reply, which spares building a record object for each row here. Only the wipe also changes the
 * state itself, by locking it.
 */
#include "commands.hpp"

// The record commands. The command table's gate has already checked that the
// vault is unlocked.
namespace kinloom::commands {

Result<Contact> create_contact(AppState& state, const CreateContactRequest& req) {
    return state.db.create_contact(req);
}

Result<json_out::Encoded> get_contacts(AppState& state) {
    json_out::Encoded reply;
    // On an error the partly written text is discarded with `reply`, so the document never
    // receives half a list.
    if (auto ok = state.db.append_contacts_json(reply.text); !ok) return std::unexpected(std::move(ok.error()));
    return reply;
}

Status update_contact(AppState& state, const UpdateContactRequest& req) { return state.db.update_contact(req); }

Result<Contact> get_contact(AppState& state, const std::string& id) { return state.db.get_contact(id); }

Status delete_contact(AppState& state, const std::string& id) { return state.db.delete_contact(id); }

Result<Relation> create_relation(AppState& state, const CreateRelationRequest& req) {
    return state.db.create_relation(req);
}

Result<json_out::Encoded> get_relations(AppState& state) {
    json_out::Encoded reply;
    if (auto ok = state.db.append_relations_json(reply.text); !ok) return std::unexpected(std::move(ok.error()));
    return reply;
}

Status delete_relation(AppState& state, const std::string& id) { return state.db.delete_relation(id); }

Result<Interaction> create_interaction(AppState& state, const CreateInteractionRequest& req) {
    return state.db.create_interaction(req);
}

Result<json_out::Encoded> get_interactions(AppState& state, const std::optional<std::string>& contact_id) {
    json_out::Encoded reply;
    // The optional contact is passed on as it came; whether to narrow the list is decided in the
    // database call.
    if (auto ok = state.db.append_interactions_json(contact_id, reply.text); !ok)
        return std::unexpected(std::move(ok.error()));
    return reply;
}

Status delete_interaction(AppState& state, const std::string& id) { return state.db.delete_interaction(id); }

Result<DashboardStats> get_dashboard(AppState& state) { return state.db.get_dashboard(); }

Result<AppSettings> get_settings(AppState& state) { return state.db.get_settings(); }

Status save_settings(AppState& state, const AppSettings& settings) { return state.db.save_settings(settings); }

Result<std::string> export_data(AppState& state) { return state.db.export_data(); }

// start_over calls this too, perhaps with the vault already locked, so nothing here may rely on a
// loaded data key.
Status wipe_all_data(AppState& state) {
    // Lock first: even a wipe that fails half-way leaves the vault locked.
    state.lock();
    return state.db.destroy();
}

}  // namespace kinloom::commands
