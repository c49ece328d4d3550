// get_graph: a contact's network to depth 1 or 2 following relations both
// ways, and the whole map of contacts that have any relation.
#include <gtest/gtest.h>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

// Ids differ from names so the order by name shows. "a" links to itself and
// to "b" twice; "c" points at "a"; "e" is three relations from "a"; "f" has none.
class GraphTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
        // Written in SQL because the create command generates its own ids and times, while the
        // expected lists below need fixed ones.
        exec(
            "INSERT INTO contacts (id, name, avatar_color, created_at, updated_at) VALUES "
            "('a','Zed','#111111','t','t'),('b','Bob','#222222','t','t'),('c','Amy','#333333','t','t'),"
            "('d','Dan','#444444','t','t'),('e','Eve','#555555','t','t'),('f','Fay','#666666','t','t')");
        // The ids r1 to r7 follow `created_at`, but r7 is inserted first. A reply in insertion
        // order would therefore fail the checks for creation order.
        exec(
            "INSERT INTO relations (id, from_contact_id, to_contact_id, relation_type, created_at) VALUES "
            "('r7','b','c','同学','2026-01-07'),('r1','a','b','朋友','2026-01-01'),"
            "('r2','c','a','同事','2026-01-02'),('r3','b','d','家人','2026-01-03'),"
            "('r4','a','b','合作伙伴','2026-01-04'),('r5','a','a','其他','2026-01-05'),"
            "('r6','d','e','朋友','2026-01-06')");
    }
};

// Keeps the order of the reply, so comparing the result checks the sorting as well as the members.
std::vector<std::string> node_ids(const json& g) {
    std::vector<std::string> ids;
    for (const auto& n : g["nodes"]) ids.push_back(n["id"]);
    return ids;
}

// Values stay json, so an unexpected null shows up as a mismatch instead of throwing in a
// conversion to int.
std::vector<json> hops(const json& g) {
    std::vector<json> out;
    for (const auto& n : g["nodes"]) out.push_back(n["hops"]);
    return out;
}

std::vector<std::string> edge_ids(const json& g) {
    std::vector<std::string> ids;
    for (const auto& e : g["edges"]) ids.push_back(e["id"]);
    return ids;
}

// One request and its expected reply. Nodes at equal hops sort by name, not id: around "a", "c"
// (Amy) comes before "b" (Bob).
struct EgoCase {
    std::string centre;
    int depth;
    std::vector<std::string> nodes;  // by hops, then name
    std::vector<int> hops;
    std::vector<std::string> edges;  // by creation time
};

TEST_F(GraphTest, EgoNetworkFollowsRelationsBothWaysToTheGivenDepth) {
    // Edges are all those between the included contacts, not only the ones followed. At depth 1
    // from "a", r7 between "b" and "c" is present, but r3 is not, because "d" is outside. Depth 2
    // brings in "d" and r3, while r6 still leads to "e", three hops away.
    const EgoCase cases[] = {
        // "c" reaches "a" against the arrow; repeated pair and self-link kept.
        {"a", 1, {"a", "c", "b"}, {0, 1, 1}, {"r1", "r2", "r4", "r5", "r7"}},
        {"a", 2, {"a", "c", "b", "d"}, {0, 1, 1, 2}, {"r1", "r2", "r3", "r4", "r5", "r7"}},
        {"e", 1, {"e", "d"}, {0, 1}, {"r6"}},
        {"e", 2, {"e", "d", "b"}, {0, 1, 2}, {"r3", "r6"}},
        {"d", 2, {"d", "b", "e", "c", "a"}, {0, 1, 1, 2, 2}, {"r1", "r2", "r3", "r4", "r5", "r6", "r7"}},
        {"f", 2, {"f"}, {0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.centre + " depth " + std::to_string(c.depth));
        json g = ok("get_graph", R"({"contactId":")" + c.centre + R"(","depth":)" + std::to_string(c.depth) + "}");
        EXPECT_EQ(node_ids(g), c.nodes);
        std::vector<json> expected_hops(c.hops.begin(), c.hops.end());
        EXPECT_EQ(hops(g), expected_hops);
        EXPECT_EQ(edge_ids(g), c.edges);
        // Stays 0 for a single contact's network, even though "f" has no relations, and even when
        // "f" is the centre.
        EXPECT_EQ(g["isolated"], 0);
    }
}

TEST_F(GraphTest, NodesAndEdgesCarryTheirFields) {
    json g = ok("get_graph", R"({"contactId":"e","depth":1})");
    // The search ran from "e" to "d", but the edge keeps its stored direction, from "d" to "e".
    EXPECT_EQ(g, json::parse(R"({"nodes":[{"id":"e","name":"Eve","avatar_color":"#555555","hops":0},
        {"id":"d","name":"Dan","avatar_color":"#444444","hops":1}],
        "edges":[{"id":"r6","from":"d","to":"e","relation_type":"朋友"}],"isolated":0})"));
}

TEST_F(GraphTest, WithoutAContactEveryRelatedContactAndEveryRelation) {
    // Null and a missing contact mean the same, and a depth given without a contact has no effect.
    for (const char* args : {R"({"contactId":null,"depth":1})", R"({"contactId":null})", "{}"}) {
        SCOPED_TRACE(args);
        json g = ok("get_graph", args);
        // By name: Amy, Bob, Dan, Eve, Zed. "f" is left out and shows only in the `isolated` count
        // of 1 below.
        EXPECT_EQ(node_ids(g), (std::vector<std::string>{"c", "b", "d", "e", "a"}));
        // Without a centre there is nothing to count hops from.
        for (const auto& n : g["nodes"]) EXPECT_TRUE(n["hops"].is_null());
        EXPECT_EQ(edge_ids(g), (std::vector<std::string>{"r1", "r2", "r3", "r4", "r5", "r6", "r7"}));
        EXPECT_EQ(g["isolated"], 1);
    }
}

TEST_F(GraphTest, AnEmptyStoreHasAnEmptyMap) {
    // "f" goes too, so the isolated count falls to 0 along with the lists.
    exec("DELETE FROM contacts");
    EXPECT_EQ(ok("get_graph", R"({"contactId":null,"depth":2})"),
              json::parse(R"({"nodes":[],"edges":[],"isolated":0})"));
}

TEST_F(GraphTest, UnknownContactAndBadDepthAreRefused) {
    // A contact that doesn't exist is an error, not an empty network.
    EXPECT_EQ(err("get_graph", R"({"contactId":"ghost","depth":1})"), "未找到记录: ghost");
    EXPECT_EQ(err("get_graph", R"({"contactId":"","depth":2})"), "未找到记录: ");
    // The depth is checked while decoding, so it fails as an argument error: 3 has the right type
    // but is out of range, and "2" has the wrong type.
    EXPECT_EQ(err("get_graph", R"({"contactId":"a","depth":3})"),
              "invalid args `depth` for command `get_graph`: invalid value: integer `3`, expected 1 or 2");
    EXPECT_EQ(err("get_graph", R"({"contactId":"a","depth":"2"})"),
              "invalid args `depth` for command `get_graph`: invalid type: string \"2\", expected i64");
}

}  // namespace
}  // namespace kinloom::testing
