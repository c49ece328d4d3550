#pragma once

#include <chrono>
#include <optional>

#include "../app_state.hpp"
#include "../decode.hpp"
#include "../json_writer.hpp"

// The dashboard's charts: interactions by month and by day, and the top tags.
namespace kinloom {

// A calendar day written YYYY-MM-DD.
struct CalendarDay {
    std::chrono::year_month_day value;
};

template <>
std::expected<CalendarDay, DecodeError> decode<CalendarDay>(const nlohmann::json& value);

namespace commands {

// `today` missing: the local calendar day.
Result<json_out::Encoded> get_activity(AppState& state, const std::optional<CalendarDay>& today);

}  // namespace commands
}  // namespace kinloom
