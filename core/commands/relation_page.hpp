#pragma once

#include <cstdint>
#include <optional>

#include "../app_state.hpp"
#include "../json_writer.hpp"

// The relations page's list, one page of relations at a time.
namespace kinloom::commands {

inline constexpr std::int64_t kRelationPageSize = 200;

Result<json_out::Encoded> get_relation_page(AppState& state, const std::optional<std::int64_t>& page);

}  // namespace kinloom::commands
