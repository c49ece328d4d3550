/*
 * Builds the relations network from the contacts and relations tables, either around one contact
 * or for the whole store. Both public functions open a read transaction and run one reader inside
 * it, so its several queries see the same state of the store. The reader around one contact walks
 * outward level by level, collects the edges among the contacts it reached and sorts in memory.
 * The whole-store reader lets SQL sort and filters the edges against the nodes it loaded. Errors
 * travel up as values, and a failure returns no partial graph.
 */
#include "graph.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "rows.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

// A statement run again and again with a new first parameter.
Status rebind(Statement& stmt, std::string_view value) {
    // SQLite refuses a bind on a statement that was stepped and not reset, so the reset comes
    // first. Its result can be dropped: it only repeats a failure of the previous run.
    sqlite3_reset(stmt.handle());
    return stmt.bind(1, value);
}

Status read_text(Statement& stmt, int column, std::string& out) {
    read_record_text(stmt, column, out);
    return {};
}

// Columns are read by position, so a SELECT that feeds this must start with id, name,
// avatar_color. `hops` stays unset here; only the walk around a contact fills it in.
Status read_node(Statement& stmt, GraphNode& node) {
    if (auto ok = read_text(stmt, 0, node.id); !ok) return ok;
    if (auto ok = read_text(stmt, 1, node.name); !ok) return ok;
    return read_text(stmt, 2, node.avatar_color);
}

// Expects id, source, target, type and creation time in that column order. The time goes to a
// separate string because GraphEdge has no field for it: read_ego sorts by it, read_whole ignores
// it.
Status read_edge(Statement& stmt, GraphEdge& edge, std::string& created_at) {
    if (auto ok = read_text(stmt, 0, edge.id); !ok) return ok;
    if (auto ok = read_text(stmt, 1, edge.from); !ok) return ok;
    if (auto ok = read_text(stmt, 2, edge.to); !ok) return ok;
    if (auto ok = read_text(stmt, 3, edge.relation_type); !ok) return ok;
    return read_text(stmt, 4, created_at);
}

// Nodes by hops then name (byte order, as SQLite's ORDER BY name), id last
// so equal names keep one order.
void sort_nodes(std::vector<GraphNode>& nodes) {
    std::sort(nodes.begin(), nodes.end(), [](const GraphNode& a, const GraphNode& b) {
        if (a.hops != b.hops) return a.hops < b.hops;
        if (a.name != b.name) return a.name < b.name;
        return a.id < b.id;
    });
}

struct DatedEdge {
    GraphEdge edge;
    std::string created_at;
};

// Moves the edges out, so the edges in `dated` must not be read afterwards. Times are compared as
// text, byte by byte, with the id breaking ties, the same keys as the ORDER BY of the whole map.
std::vector<GraphEdge> by_creation(std::vector<DatedEdge>& dated) {
    std::sort(dated.begin(), dated.end(), [](const DatedEdge& a, const DatedEdge& b) {
        if (a.created_at != b.created_at) return a.created_at < b.created_at;
        return a.edge.id < b.edge.id;
    });
    std::vector<GraphEdge> edges;
    edges.reserve(dated.size());
    for (auto& d : dated) edges.push_back(std::move(d.edge));
    return edges;
}

// Breadth-first, so a contact gets the smallest hop count that reaches it: with relations A-B, B-C
// and A-C, C is found from A at 1 hop and ignored when B leads to it again. A depth of 0 or less
// returns the contact alone, with its relations to itself if it has any. `isolated` keeps its 0.
Result<Graph> read_ego(sqlite3* conn, const std::string& contact_id, int depth) {
    auto contact = Statement::prepare(conn, "SELECT id, name, avatar_color FROM contacts WHERE id = ?1");
    if (!contact) return std::unexpected(std::move(contact.error()));
    // UNION ALL can name a contact twice, for two relations with the same contact or for one
    // relation to itself; `seen` drops the repeats.
    auto neighbours = Statement::prepare(conn,
                                         "SELECT to_contact_id FROM relations WHERE from_contact_id = ?1 "
                                         "UNION ALL SELECT from_contact_id FROM relations WHERE to_contact_id = ?1");
    if (!neighbours) return std::unexpected(std::move(neighbours.error()));
    auto outgoing =
        Statement::prepare(conn,
                           "SELECT id, from_contact_id, to_contact_id, relation_type, created_at FROM relations WHERE "
                           "from_contact_id = ?1");
    if (!outgoing) return std::unexpected(std::move(outgoing.error()));

    Graph graph;
    std::unordered_set<std::string> seen;
    // Adds the contact at `hops` if it exists; false when it does not.
    auto add = [&](const std::string& id, std::int64_t hops) -> Result<bool> {
        if (auto ok = rebind(*contact, id); !ok) return std::unexpected(std::move(ok.error()));
        auto row = contact->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return false;
        GraphNode node;
        if (auto ok = read_node(*contact, node); !ok) return std::unexpected(std::move(ok.error()));
        node.hops = hops;
        graph.nodes.push_back(std::move(node));
        // Marked only once the row was found and read, so `seen` holds just the ids of
        // graph.nodes. The edge filter below relies on that.
        seen.insert(id);
        return true;
    };

    auto found = add(contact_id, 0);
    if (!found) return std::unexpected(std::move(found.error()));
    if (!*found) return std::unexpected(AppError::not_found(contact_id));

    std::vector<std::string> frontier{contact_id};
    for (int hops = 1; hops <= depth && !frontier.empty(); ++hops) {
        std::vector<std::string> next;
        for (const std::string& id : frontier) {
            if (auto ok = rebind(*neighbours, id); !ok) return std::unexpected(std::move(ok.error()));
            std::vector<std::string> ids;
            for (;;) {
                auto row = neighbours->step();
                if (!row) return std::unexpected(std::move(row.error()));
                if (!*row) break;
                std::string other;
                if (auto ok = read_text(*neighbours, 0, other); !ok) return std::unexpected(std::move(ok.error()));
                ids.push_back(std::move(other));
            }
            for (std::string& other : ids) {
                if (seen.contains(other)) continue;
                auto added = add(other, hops);
                if (!added) return std::unexpected(std::move(added.error()));
                // An id without a contact row never enters the next frontier, so the walk does not
                // pass through it. `add` has copied the id into `seen` by now, which leaves this
                // one free to be moved.
                if (*added) next.push_back(std::move(other));
            }
        }
        frontier = std::move(next);
    }

    // Every relation between two returned contacts, found from its source.
    std::vector<DatedEdge> dated;
    for (const GraphNode& node : graph.nodes) {
        if (auto ok = rebind(*outgoing, node.id); !ok) return std::unexpected(std::move(ok.error()));
        for (;;) {
            auto row = outgoing->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            DatedEdge d;
            if (auto ok = read_edge(*outgoing, d.edge, d.created_at); !ok)
                return std::unexpected(std::move(ok.error()));
            // The source is a returned contact already, so only the target needs testing. Each
            // relation has one source and each node is visited once, so no edge is collected
            // twice.
            if (seen.contains(d.edge.to)) dated.push_back(std::move(d));
        }
    }
    sort_nodes(graph.nodes);
    graph.edges = by_creation(dated);
    return graph;
}

// The EXISTS tests give one row per contact however many relations it has. A contact whose only
// relation leads to a missing contact still becomes a node, without edges, and does not count as
// isolated.
Result<Graph> read_whole(sqlite3* conn) {
    Graph graph;
    auto nodes = Statement::prepare(conn,
                                    "SELECT id, name, avatar_color FROM contacts c WHERE EXISTS (SELECT 1 FROM "
                                    "relations r WHERE r.from_contact_id = c.id) OR EXISTS (SELECT 1 FROM "
                                    "relations r WHERE r.to_contact_id = c.id) ORDER BY name, id");
    if (!nodes) return std::unexpected(std::move(nodes.error()));
    std::unordered_set<std::string_view> ids;
    for (;;) {
        auto row = nodes->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        GraphNode& node = graph.nodes.emplace_back();
        if (auto ok = read_node(*nodes, node); !ok) return std::unexpected(std::move(ok.error()));
    }
    // Views into the nodes: the vector is complete and no longer moves.
    for (const GraphNode& node : graph.nodes) ids.insert(node.id);

    auto edges = Statement::prepare(conn,
                                    "SELECT id, from_contact_id, to_contact_id, relation_type, created_at FROM "
                                    "relations ORDER BY created_at, id");
    if (!edges) return std::unexpected(std::move(edges.error()));
    std::string created_at;
    for (;;) {
        auto row = edges->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        GraphEdge edge;
        if (auto ok = read_edge(*edges, edge, created_at); !ok) return std::unexpected(std::move(ok.error()));
        // A relation whose contact is gone (written by other means) has no node to join.
        if (ids.contains(edge.from) && ids.contains(edge.to)) graph.edges.push_back(std::move(edge));
    }

    auto total = Statement::prepare(conn, "SELECT COUNT(*) FROM contacts");
    if (!total) return std::unexpected(std::move(total.error()));
    // COUNT(*) yields one row even for an empty table, so only a failed step needs checking.
    auto row = total->step();
    if (!row) return std::unexpected(std::move(row.error()));
    auto count = total->int64(0);
    if (!count) return std::unexpected(std::move(count.error()));
    // With 10 contacts of which 7 became nodes, 3 are isolated. The subtraction holds because both
    // queries run in the caller's transaction.
    graph.isolated = *count - static_cast<std::int64_t>(graph.nodes.size());
    return graph;
}

}  // namespace

Result<Graph> ego_graph(Database& db, const std::string& contact_id, int depth) {
    return db.with_connection([&](sqlite3* conn) -> Result<Graph> {
        auto snapshot = Transaction::begin(conn, Transaction::Kind::Read);
        if (!snapshot) return std::unexpected(std::move(snapshot.error()));
        return read_ego(conn, contact_id, depth);
    });
}

Result<Graph> whole_graph(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Result<Graph> {
        auto snapshot = Transaction::begin(conn, Transaction::Kind::Read);
        if (!snapshot) return std::unexpected(std::move(snapshot.error()));
        return read_whole(conn);
    });
}

}  // namespace kinloom::db
