/*
 * Hands the query to the database search together with the state's contact_search.
 */
#include "search.hpp"

#include "../db/search.hpp"

namespace kinloom::commands {

Result<json_out::Encoded> search_all(AppState& state, const std::string& query) {
    return db::search_all(state.db, state.contact_search, query);
}

}  // namespace kinloom::commands
