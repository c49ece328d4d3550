/*
 * Passes edits of relations and interactions unchanged to the database layer and returns its
 * status as the reply.
 */
#include "../db/edits.hpp"
#include "edits.hpp"

namespace kinloom::commands {

Status update_relation(AppState& state, const UpdateRelationRequest& req) { return db::update_relation(state.db, req); }

Status update_interaction(AppState& state, const UpdateInteractionRequest& req) {
    return db::update_interaction(state.db, req);
}

}  // namespace kinloom::commands
