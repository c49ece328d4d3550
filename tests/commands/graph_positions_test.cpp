// The whole map's stored positions: kept until the relations change, and a
// layout computed from relations that changed meanwhile is not stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

// Saves a map layout, changes something, and checks whether the layout is still returned.
// get_graph_positions hands out a fingerprint of the relations along with the positions, and
// save_graph_positions must be given that fingerprint back. A layout is stored only if the
// relations are still the ones the fingerprint was taken from, so fetch it before saving, with no
// relation change in between. SetUp provides three contacts and one relation, from the first to
// the second.
class GraphPositionsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
        for (const char* name : {"a", "b", "c"})
            ids.push_back(ok("create_contact", R"({"req":{"name":")" + std::string(name) + "\"}}")["id"]);
        relation = relate(ids[0], ids[1]);
    }
    std::string relate(const std::string& from, const std::string& to) {
        return ok("create_relation",
                  R"({"req":{"from_contact_id":")" + from + R"(","to_contact_id":")" + to + "\"}}")["id"];
    }
    // Saves a layout for the current relations; returns what was stored.
    json save_layout() {
        json positions = json::array();
        // The coordinates follow from the index: contact 2 gets x 3.0 and y -4.5. Multiples of 1.5
        // and 2.25 this small are exact in binary, so the tests can compare with plain equality.
        for (std::size_t i = 0; i < ids.size(); ++i)
            positions.push_back({{"id", ids[i]}, {"x", 1.5 * i}, {"y", -2.25 * i}});
        json args = {{"fingerprint", ok("get_graph_positions")["fingerprint"]}, {"positions", positions}};
        // The reply true means stored; a stale fingerprint gives false rather than an error.
        EXPECT_EQ(ok("save_graph_positions", args.dump()), true);
        return ok("get_graph_positions")["positions"];
    }
    std::vector<std::string> ids;
    std::string relation;
};

TEST_F(GraphPositionsTest, SavedPositionsReadBackUntilARelationIsAddedOrDeleted) {
    // The changes build on one another, so their order matters. The first adds a relation between
    // contacts 1 and 2, the second deletes the original one, and the third bends the remaining one
    // back onto contact 1 without changing its id or the row count. The last deletes contact 1
    // and, with it, that relation.
    const std::function<void()> changes[] = {
        [&] { relate(ids[1], ids[2]); }, [&] { ok("delete_relation", R"({"id":")" + relation + "\"}"); },
        [&] { exec("UPDATE relations SET to_contact_id = from_contact_id"); },
        [&] { ok("delete_contact", R"({"id":")" + ids[1] + "\"}"); },  // takes its relations with it
    };
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        json stored = save_layout();
        ASSERT_EQ(stored.size(), ids.size());
        // Sorted by id; the numbers come back exactly.
        for (const auto& p : stored) {
            // Recovers the index the contact had when saved, since sorting by id loses the order
            // of creation.
            auto at = std::find(ids.begin(), ids.end(), p["id"].get<std::string>()) - ids.begin();
            EXPECT_EQ(p["x"], 1.5 * at);
            EXPECT_EQ(p["y"], -2.25 * at);
        }
        changes[i]();
        EXPECT_EQ(ok("get_graph_positions")["positions"], json::array());
    }
}

TEST_F(GraphPositionsTest, ContactChangesThatLeaveRelationsAloneKeepThem) {
    json stored = save_layout();
    // Contact 2 has no relations. Neither its new name nor the unrelated contact added below may
    // discard the layout.
    ok("update_contact", R"({"req":{"id":")" + ids[2] + R"(","name":"新名字"}})");
    ok("create_contact", R"({"req":{"name":"d"}})");
    EXPECT_EQ(ok("get_graph_positions")["positions"], stored);
}

TEST_F(GraphPositionsTest, ALayoutOfRelationsThatChangedMeanwhileIsNotStored) {
    json before = ok("get_graph_positions");
    // Makes the fingerprint fetched above stale, as if the relations had changed while the layout
    // was being computed.
    relate(ids[1], ids[2]);
    json args = {{"fingerprint", before["fingerprint"]},
                 {"positions", json::array({{{"id", ids[0]}, {"x", 0}, {"y", 0}}})}};
    EXPECT_EQ(ok("save_graph_positions", args.dump()), false);
    EXPECT_EQ(ok("get_graph_positions")["positions"], json::array());
}

TEST_F(GraphPositionsTest, UnknownContactsAreSkippedAndBadPositionsRefused) {
    json args = {
        {"fingerprint", ok("get_graph_positions")["fingerprint"]},
        {"positions", json::array({{{"id", "ghost"}, {"x", 0}, {"y", 0}}, {{"id", ids[1]}, {"x", 3}, {"y", 4}}})}};
    // An unknown id doesn't fail the save: "ghost" is dropped, the other position is kept, and the
    // reply is still true.
    EXPECT_EQ(ok("save_graph_positions", args.dump()), true);
    EXPECT_EQ(ok("get_graph_positions")["positions"], json::parse(R"([{"id":")" + ids[1] + R"(","x":3,"y":4}])"));
    // A coordinate given as text is refused rather than converted, and a missing one is not taken
    // as 0.
    EXPECT_EQ(err("save_graph_positions", R"({"fingerprint":"","positions":[{"id":"x","x":"1","y":0}]})"),
              "invalid args `positions` for command `save_graph_positions`: invalid type: string \"1\", expected a "
              "finite number");
    EXPECT_EQ(err("save_graph_positions", R"({"fingerprint":"","positions":[{"id":"x","y":0}]})"),
              "invalid args `positions` for command `save_graph_positions`: missing field `x`");
    // Nothing lost by the refusals.
    EXPECT_EQ(ok("get_graph_positions")["positions"].size(), 1u);
}

}  // namespace
}  // namespace kinloom::testing
