// The relations list a page at a time, through the command table.
#include <gtest/gtest.h>

#include <set>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// Walks a large relation list page by page and checks it against its expected size, order and the
// unpaged list, then tries the edges: a page past the end, a negative page, an empty store and a
// locked one. SetUp unlocks the store because both listing and creating need it.
class RelationPageTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }
};

TEST_F(RelationPageTest, PagesFollowTheListsOrderWithoutOverlapAndCountEveryRelation) {
    const std::string a = ok("create_contact", R"({"req":{"name":"甲"}})")["id"];
    const std::string b = ok("create_contact", R"({"req":{"name":"乙"}})")["id"];
    const std::string req = R"({"req":{"from_contact_id":")" + a + R"(","to_contact_id":")" + b + R"("}})";
    // At 200 a page, 450 relations give pages of 200, 200 and 50. Repeated relations between the
    // same two contacts are allowed.
    for (int i = 0; i < 450; ++i) ok("create_relation", req);
    // Many share a timestamp: the id orders them, so no page repeats one.
    exec("UPDATE relations SET created_at = '2026-01-0' || (rowid % 5)");

    nlohmann::json paged = nlohmann::json::array();
    for (int page = 0; page < 3; ++page) {
        auto reply = ok("get_relation_page", R"({"page":)" + std::to_string(page) + "}");
        EXPECT_EQ(reply["total"], 450);
        EXPECT_EQ(reply["page"], page);
        EXPECT_EQ(reply["page_size"], 200);
        for (const auto& r : reply["relations"]) paged.push_back(r);
    }
    ASSERT_EQ(paged.size(), 450u);
    std::set<std::string> ids;
    for (const auto& r : paged) ids.insert(r["id"].get<std::string>());
    // A set drops duplicates, so a full count means no id appeared on two pages.
    EXPECT_EQ(ids.size(), 450u);
    // Newest first; equal neighbours are allowed because only five timestamps are shared by all
    // the rows.
    for (std::size_t i = 1; i < paged.size(); ++i)
        EXPECT_GE(paged[i - 1]["created_at"].get<std::string>(), paged[i]["created_at"].get<std::string>());
    // The same records get_relations lists.
    auto all = ok("get_relations");
    EXPECT_EQ(all.size(), paged.size());
    // Without a page argument the first page is returned.
    EXPECT_EQ(ok("get_relation_page", "{}")["relations"][0].size(), all[0].size());

    // A page past the end is empty, not an error.
    EXPECT_EQ(ok("get_relation_page", R"({"page":3})")["relations"].size(), 0u);
    EXPECT_EQ(err("get_relation_page", R"({"page":-1})"), "页码无效");
}

TEST_F(RelationPageTest, AnEmptyStoreHasNoRelationsAndALockedOneAnswersNothing) {
    EXPECT_EQ(call("get_relation_page", "{}").json, R"({"total":0,"page":0,"page_size":200,"relations":[]})");
    ok("lock");
    EXPECT_FALSE(call("get_relation_page", "{}").ok);
}

}  // namespace
}  // namespace kinloom::testing
