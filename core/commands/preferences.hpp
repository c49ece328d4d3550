#pragma once

#include <optional>
#include <string>

#include "../app_state.hpp"
#include "../json_writer.hpp"

namespace kinloom::commands {

Result<json_out::Encoded> get_preferences(AppState& state);
// Null removes the preference. Keys are short names chosen by the document.
Status set_preference(AppState& state, const std::string& key, const std::optional<std::string>& value);

}  // namespace kinloom::commands
