#pragma once

#include <string>
#include <vector>

#include "../app_state.hpp"
#include "../decode.hpp"
#include "../json_writer.hpp"

// The whole map's stored positions, so a second opening needs no layout.
namespace kinloom {

struct GraphPosition {
    std::string id;
    double x = 0;
    double y = 0;
};

// A list of {"id", "x", "y"} with finite numbers.
template <>
std::expected<std::vector<GraphPosition>, DecodeError> decode<std::vector<GraphPosition>>(const nlohmann::json& value);

namespace commands {

// {"fingerprint", "positions": [{"id", "x", "y"}]}: empty positions when the
// relations changed since the last save.
Result<json_out::Encoded> get_graph_positions(AppState& state);

// Stores a layout computed while the relations had `fingerprint`; false, and
// nothing stored, when they have changed since.
Result<bool> save_graph_positions(AppState& state, const std::string& fingerprint,
                                  const std::vector<GraphPosition>& positions);

}  // namespace commands
}  // namespace kinloom
