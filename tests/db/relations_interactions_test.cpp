/*
 * Runs relations and interactions through the store's commands and checks their defaults, list
 * order, foreign key refusals and deletes. The fixture creates two contacts and keeps their ids in
 * a and b, which the tests pass on through relate and interact. Records returned by a create call
 * are compared whole with what the list commands return later, so a record must read back exactly
 * as it was first reported.
 */
#include <gtest/gtest.h>

#include "ids.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

class LinkedRecordsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
        a = ok("create_contact", R"({"req":{"name":"a"}})")["id"];
        b = ok("create_contact", R"({"req":{"name":"b"}})")["id"];
    }
    // The extra text is pasted right after the closing quote of the last id, so it must be empty
    // or start with a comma, as in ,"relation_type":"".
    json relate(const std::string& extra = "") {
        return ok("create_relation",
                  R"({"req":{"from_contact_id":")" + a + R"(","to_contact_id":")" + b + "\"" + extra + "}}");
    }
    json interact(const std::string& contact, const std::string& extra = "") {
        return ok("create_interaction", R"({"req":{"contact_id":")" + contact + "\"" + extra + "}}");
    }
    std::string a, b;
};

TEST_F(LinkedRecordsTest, RelationDefaultsAndEmptyTexts) {
    json r = relate();
    EXPECT_EQ(r["relation_type"], "朋友");
    EXPECT_EQ(r["label"], "");
    EXPECT_EQ(r["notes"], "");
    // An empty text that is given is kept; the default is used only when the field is absent.
    EXPECT_EQ(relate(R"(,"relation_type":"")")["relation_type"], "");
}

TEST_F(LinkedRecordsTest, RelationToAMissingContactFailsWithTheForeignKeyText) {
    json before = relate();
    EXPECT_EQ(err("create_relation", R"({"req":{"from_contact_id":")" + a + R"(","to_contact_id":"ghost"}})"),
              "数据库错误: FOREIGN KEY constraint failed");
    // The list still holds just the earlier relation, so the refused insert left nothing behind.
    EXPECT_EQ(ok("get_relations"), json::array({before}));
}

TEST_F(LinkedRecordsTest, RelationsListNewestFirstAndRepeatPairsAreKept) {
    json first = relate();
    json second = relate();
    EXPECT_NE(first["id"], second["id"]);
    json list = ok("get_relations");
    ASSERT_EQ(list.size(), 2u);
    // Two relations made in quick succession may carry the same timestamp, so the check allows
    // equality and does not say which id comes first.
    EXPECT_GE(list[0]["created_at"].get<std::string>(), list[1]["created_at"].get<std::string>());
    EXPECT_EQ(ok("delete_relation", R"({"id":")" + first["id"].get<std::string>() + "\"}"), nullptr);
    // Deleting an id that does not exist answers null, just like a real delete.
    EXPECT_EQ(ok("delete_relation", R"({"id":"nothing"})"), nullptr);
    EXPECT_EQ(ok("get_relations"), json::array({second}));
}

TEST_F(LinkedRecordsTest, InteractionDefaultsUseTheCreationTime) {
    json i = interact(a);
    EXPECT_EQ(i["interaction_type"], "见面");
    EXPECT_EQ(i["content"], "");
    EXPECT_EQ(i["date"], i["created_at"]);
    EXPECT_EQ(err("create_interaction", R"({"req":{"contact_id":"ghost"}})"),
              "数据库错误: FOREIGN KEY constraint failed");
}

TEST_F(LinkedRecordsTest, UnfilteredListIsTheFiftyLatestDates) {
    for (int day = 1; day <= 60; ++day) {
        char date[16];
        // Months are cut to 28 days so that each date is valid and text order equals day order.
        // Day 60 gives 59 / 28 + 1 = 3 and 59 % 28 + 1 = 4, so 2024-03-04.
        std::snprintf(date, sizeof date, "2024-%02d-%02d", (day - 1) / 28 + 1, (day - 1) % 28 + 1);
        interact(a, std::string(R"(,"date":")") + date + "\"");
    }
    json latest = ok("get_interactions");
    ASSERT_EQ(latest.size(), 50u);
    EXPECT_EQ(latest[0]["date"], "2024-03-04");
    // The fifty latest are days 60 down to 11, and day 11 is 2024-01-11.
    EXPECT_EQ(latest[49]["date"], "2024-01-11");
    // With a contact given, the limit of fifty does not apply and all sixty come back.
    EXPECT_EQ(ok("get_interactions", R"({"contactId":")" + a + "\"}").size(), 60u);
    // An empty contactId is still a filter and matches no contact; it does not mean the unfiltered
    // list.
    EXPECT_EQ(ok("get_interactions", R"({"contactId":""})"), json::array());
}

TEST_F(LinkedRecordsTest, DateTextOrdering) {
    json empty = interact(a, R"(,"date":"")");
    json bare = interact(b, R"(,"date":"2099-01-01")");
    // Dates sort as text. Today's bare day is a prefix of a timestamp made today, so the longer
    // timestamp ranks above it, and the empty date ranks last. If midnight passes before the last
    // insert, its timestamp is later still and the order holds.
    std::string today = now_timestamp().substr(0, 10);
    json bare_today = interact(a, R"(,"date":")" + today + "\"");
    json stamped = interact(a);
    json list = ok("get_interactions");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], bare);
    EXPECT_EQ(list[1], stamped);
    EXPECT_EQ(list[2], bare_today);
    EXPECT_EQ(list[3], empty);
}

TEST_F(LinkedRecordsTest, DeleteInteractionTouchesOnlyThatRow) {
    json one = interact(a);
    json two = interact(a);
    EXPECT_EQ(ok("delete_interaction", R"({"id":")" + one["id"].get<std::string>() + "\"}"), nullptr);
    EXPECT_EQ(ok("delete_interaction", R"({"id":"none"})"), nullptr);
    EXPECT_EQ(ok("get_interactions"), json::array({two}));
}

}  // namespace
}  // namespace kinloom::testing
