/*
 * Moves a stored layout between the database and JSON. Positions sent by the caller are decoded
 * and checked here, then turned into database points in the same order. Reading goes the other way
 * and writes the reply text directly, with the fingerprint beside the points.
 */
#include "graph_positions.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "../db/graph_positions.hpp"

namespace kinloom {

template <>
std::expected<std::vector<GraphPosition>, DecodeError> decode<std::vector<GraphPosition>>(const nlohmann::json& value) {
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<GraphPosition> out;
    out.reserve(value.size());
    for (const auto& item : value) {
        // One bad item refuses the whole list, so a partial layout is not passed on. Unknown keys
        // are ignored, and repeated ids are let through.
        if (!item.is_object()) return std::unexpected(invalid_type(item, "a position {id, x, y}"));
        GraphPosition p;
        auto id = item.find("id");
        if (id == item.end()) return std::unexpected(std::string("missing field `id`"));
        auto text = decode<std::string>(*id);
        if (!text) return std::unexpected(std::move(text.error()));
        p.id = std::move(*text);
        // Both coordinates go through the same checks, each key paired with the member it fills.
        for (auto [key, target] : {std::pair{"x", &p.x}, std::pair{"y", &p.y}}) {
            auto it = item.find(key);
            if (it == item.end()) return std::unexpected("missing field `" + std::string(key) + "`");
            // The type is tested first because get<double>() throws on a value that is not a
            // number.
            if (!it->is_number() || !std::isfinite(it->get<double>()))
                return std::unexpected(invalid_type(*it, "a finite number"));
            *target = it->get<double>();
        }
        out.push_back(std::move(p));
    }
    return out;
}

namespace commands {

namespace {

void append_number(std::string& out, double value) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 stays 0.1. The longest such text has 24 characters, which fits the buffer. It adds no
    // terminating zero, so the append goes by the end pointer.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc{} ? end : buffer);
}

}  // namespace

Result<json_out::Encoded> get_graph_positions(AppState& state) {
    auto layout = db::read_graph_positions(state.db);
    if (!layout) return std::unexpected(std::move(layout.error()));
    json_out::Encoded reply;
    std::string& out = reply.text;
    out += "{\"fingerprint\":";
    json_out::append_string(out, layout->fingerprint);
    out += ",\"positions\":[";
    for (std::size_t i = 0; i < layout->points.size(); ++i) {
        const db::GraphPoint& p = layout->points[i];
        if (i) out.push_back(',');
        out += "{\"id\":";
        json_out::append_string(out, p.contact_id);
        out += ",\"x\":";
        append_number(out, p.x);
        out += ",\"y\":";
        append_number(out, p.y);
        out.push_back('}');
    }
    out += "]}";
    return reply;
}

Result<bool> save_graph_positions(AppState& state, const std::string& fingerprint,
                                  const std::vector<GraphPosition>& positions) {
    std::vector<db::GraphPoint> points;
    points.reserve(positions.size());
    for (const GraphPosition& p : positions) points.push_back({p.id, p.x, p.y});
    return db::save_graph_positions(state.db, fingerprint, points);
}

}  // namespace commands
}  // namespace kinloom
