#pragma once

#include <optional>
#include <string>

#include "../app_state.hpp"
#include "../json_writer.hpp"

// The dashboard's charts: interactions by month and by day, and the top tags.
namespace kinloom {

namespace commands {

// `today` as YYYY-MM-DD; missing: the local calendar day.
Result<json_out::Encoded> get_activity(AppState& state, const std::optional<std::string>& today);

}  // namespace commands
}  // namespace kinloom
