/*
 * Answers a graph request by choosing between one contact's surroundings and the whole map, then
 * writing the result by hand as compact JSON text. The depth argument is checked while it is
 * decoded, so the query gets 1 or 2 from a decoded request.
 */
#include "graph.hpp"

#include <nlohmann/json.hpp>

#include "../db/graph.hpp"

namespace kinloom {

template <>
std::expected<GraphDepth, DecodeError> decode<GraphDepth>(const nlohmann::json& value) {
    auto n = decode<std::int64_t>(value);
    if (!n) return std::unexpected(std::move(n.error()));
    // The comparison is made on the 64-bit value, before the cast to int, so a huge number cannot
    // wrap round into 1 or 2.
    if (*n != 1 && *n != 2) return std::unexpected("invalid value: " + describe(value) + ", expected 1 or 2");
    return GraphDepth{static_cast<int>(*n)};
}

namespace commands {

namespace {

void append_graph(std::string& out, const db::Graph& graph) {
    out += "{\"nodes\":[";
    for (std::size_t i = 0; i < graph.nodes.size(); ++i) {
        const db::GraphNode& n = graph.nodes[i];
        // The comma goes before each element but the first, so an empty list comes out as [].
        if (i) out.push_back(',');
        out += "{\"id\":";
        json_out::append_string(out, n.id);
        out += ",\"name\":";
        json_out::append_string(out, n.name);
        out += ",\"avatar_color\":";
        json_out::append_string(out, n.avatar_color);
        out += ",\"hops\":";
        if (n.hops)
            json_out::append_int(out, *n.hops);
        else
            out += "null";
        out.push_back('}');
    }
    out += "],\"edges\":[";
    for (std::size_t i = 0; i < graph.edges.size(); ++i) {
        const db::GraphEdge& e = graph.edges[i];
        if (i) out.push_back(',');
        out += "{\"id\":";
        json_out::append_string(out, e.id);
        out += ",\"from\":";
        json_out::append_string(out, e.from);
        out += ",\"to\":";
        json_out::append_string(out, e.to);
        out += ",\"relation_type\":";
        json_out::append_string(out, e.relation_type);
        out.push_back('}');
    }
    out += "],\"isolated\":";
    json_out::append_int(out, graph.isolated);
    out.push_back('}');
}

}  // namespace

Result<json_out::Encoded> get_graph(AppState& state, const std::optional<std::string>& contact_id,
                                    const std::optional<GraphDepth>& depth) {
    // A missing depth becomes 1, the default of GraphDepth. Without a contact the depth is
    // ignored, since the whole map has no centre to count from.
    auto graph = contact_id ? db::ego_graph(state.db, *contact_id, depth.value_or(GraphDepth{}).value)
                            : db::whole_graph(state.db);
    if (!graph) return std::unexpected(std::move(graph.error()));
    json_out::Encoded reply;
    append_graph(reply.text, *graph);
    return reply;
}

}  // namespace commands
}  // namespace kinloom
