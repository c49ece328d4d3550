#pragma once

#include <string>

#include "../app_state.hpp"
#include "../json_writer.hpp"

namespace kinloom::commands {

// Contacts and interactions matching `query`, at most 50 of each.
Result<json_out::Encoded> search_all(AppState& state, const std::string& query);

}  // namespace kinloom::commands
