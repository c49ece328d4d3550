#pragma once

#include <optional>
#include <string>

#include "../app_state.hpp"
#include "../decode.hpp"
#include "../json_writer.hpp"

// The relations graph: a contact's network or the whole map.
namespace kinloom {

// How far from the centred contact the graph reaches: 1 or 2 relations.
struct GraphDepth {
    int value = 1;
};

template <>
std::expected<GraphDepth, DecodeError> decode<GraphDepth>(const nlohmann::json& value);

namespace commands {

// With a contact: it and everyone within `depth` relations; without: every
// contact with a relation. Nodes and edges as compact JSON.
Result<json_out::Encoded> get_graph(AppState& state, const std::optional<std::string>& contact_id,
                                    const std::optional<GraphDepth>& depth);

}  // namespace commands
}  // namespace kinloom
