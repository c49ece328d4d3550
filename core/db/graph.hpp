#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../error.hpp"
#include "database.hpp"

// The network of relations as nodes and edges, for the relations graph.
namespace kinloom::db {

struct GraphNode {
    std::string id;
    std::string name;
    std::string avatar_color;
    std::optional<std::int64_t> hops;  // none on the whole map
};

struct GraphEdge {
    std::string id;
    std::string from;
    std::string to;
    std::string relation_type;
};

struct Graph {
    std::vector<GraphNode> nodes;  // by hops, then name
    std::vector<GraphEdge> edges;  // by creation time
    std::int64_t isolated = 0;
};

// The contact and everyone within `depth` relations of it, either direction,
// with every relation among them. NotFound when the contact does not exist.
Result<Graph> ego_graph(Database& db, const std::string& contact_id, int depth);

// Every contact with at least one relation and every relation; `isolated`
// counts the contacts left out.
Result<Graph> whole_graph(Database& db);

}  // namespace kinloom::db
