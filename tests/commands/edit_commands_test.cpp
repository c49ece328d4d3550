// Editing a relation or an interaction in place.
#include <gtest/gtest.h>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

// Edits one relation and one interaction through the update commands and reads the result back
// through the list commands. SetUp makes three contacts, a relation from a to b and an interaction
// with a, and keeps the created records so that tests can compare before and after. The request
// builders fill in every field with values unlike those a create would choose, so a rewrite shows
// in each of them.
class EditCommands : public StoreTest {
protected:
    // The order matters: the base fixture prepares the store, creating needs it unlocked, and the
    // contacts must exist before the relation and interaction that refer to them.
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
        a = ok("create_contact", R"({"req":{"name":"a"}})")["id"];
        b = ok("create_contact", R"({"req":{"name":"b"}})")["id"];
        c = ok("create_contact", R"({"req":{"name":"c"}})")["id"];
        relation = ok("create_relation", json{{"req", {{"from_contact_id", a}, {"to_contact_id", b}}}}.dump());
        interaction = ok("create_interaction", json{{"req", {{"contact_id", a}}}}.dump());
    }
    // The starting end stays at a and only the other end varies: c moves the relation, while an id
    // no contact has breaks the foreign key.
    json relation_req(const std::string& id, const std::string& to) {
        return json{{"req",
                     {{"id", id},
                      {"from_contact_id", a},
                      {"to_contact_id", to},
                      {"relation_type", "同事"},
                      {"label", "老同学"},
                      {"notes", "一起读书"}}}};
    }
    json interaction_req(const std::string& id, const std::string& contact) {
        return json{{"req",
                     {{"id", id},
                      {"contact_id", contact},
                      {"interaction_type", "电话"},
                      {"content", "聊了近况"},
                      {"date", "2026-12-01"}}}};
    }
    // Contact c takes no part in the initial relation, which makes it a visible new end for an
    // edit.
    std::string a, b, c;
    json relation, interaction;
};

TEST_F(EditCommands, RelationIsRewrittenKeepingIdAndCreationTime) {
    const std::string id = relation["id"];
    // Comparing with nullptr expects a JSON null, the reply of an update that succeeded.
    EXPECT_EQ(ok("update_relation", relation_req(id, c).dump()), nullptr);
    json list = ok("get_relations");
    ASSERT_EQ(list.size(), 1u);
    // Whole records are compared, so an extra or missing key fails too. The outer parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(list[0], (json{{"id", id},
                             {"from_contact_id", a},
                             {"to_contact_id", c},
                             {"relation_type", "同事"},
                             {"label", "老同学"},
                             {"notes", "一起读书"},
                             {"created_at", relation["created_at"]}}));
}

TEST_F(EditCommands, InteractionIsRewrittenKeepingIdAndCreationTime) {
    const std::string id = interaction["id"];
    EXPECT_EQ(ok("update_interaction", interaction_req(id, b).dump()), nullptr);
    // The one-element array also proves that the edit replaced the record and did not add a second
    // one.
    EXPECT_EQ(ok("get_interactions"), json::array({json{{"id", id},
                                                        {"contact_id", b},
                                                        {"interaction_type", "电话"},
                                                        {"content", "聊了近况"},
                                                        {"date", "2026-12-01"},
                                                        {"created_at", interaction["created_at"]}}}));
}

TEST_F(EditCommands, UnknownIdsAndContactsFailAndChangeNothing) {
    const std::string rid = relation["id"];
    const std::string iid = interaction["id"];
    // An unknown record id is answered with that id, while an unknown contact on an existing
    // record is answered with the database's foreign key error.
    const std::tuple<std::string, json, std::string> cases[] = {
        {"update_relation", relation_req("ghost-1", c), "未找到记录: ghost-1"},
        {"update_relation", relation_req(rid, "ghost"), "数据库错误: FOREIGN KEY constraint failed"},
        {"update_interaction", interaction_req("ghost-2", b), "未找到记录: ghost-2"},
        {"update_interaction", interaction_req(iid, "ghost"), "数据库错误: FOREIGN KEY constraint failed"},
    };
    for (const auto& [name, args, text] : cases) EXPECT_EQ(err(name, args.dump()), text) << name << " " << args;
    // The lists must equal the records kept by SetUp, field for field, after all four failures.
    EXPECT_EQ(ok("get_relations"), json::array({relation}));
    EXPECT_EQ(ok("get_interactions"), json::array({interaction}));
}

TEST_F(EditCommands, TheIdAndTheEndsAreRequired) {
    const std::string rid = relation["id"];
    // Each round removes one key from an otherwise complete request, so the error can only be
    // about that key.
    for (const char* key : {"id", "from_contact_id", "to_contact_id"}) {
        json args = relation_req(rid, c);
        args["req"].erase(key);
        EXPECT_EQ(err("update_relation", args.dump()),
                  std::string("invalid args `req` for command `update_relation`: missing field `") + key + "`");
    }
    for (const char* key : {"id", "contact_id"}) {
        json args = interaction_req(interaction["id"], b);
        args["req"].erase(key);
        EXPECT_EQ(err("update_interaction", args.dump()),
                  std::string("invalid args `req` for command `update_interaction`: missing field `") + key + "`");
    }
    EXPECT_EQ(ok("get_relations"), json::array({relation}));
}

// As update_contact: what is left out is written as a create writes it.
TEST_F(EditCommands, AFieldLeftOutIsWrittenAsACreateWouldWriteIt) {
    // Both ends change, but type, label and notes are omitted. They fall back to the create
    // defaults instead of keeping the stored values.
    ok("update_relation", json{{"req", {{"id", relation["id"]}, {"from_contact_id", b}, {"to_contact_id", c}}}}.dump());
    json r = ok("get_relations")[0];
    EXPECT_EQ(r["relation_type"], "朋友");
    EXPECT_EQ(r["label"], "");
    EXPECT_EQ(r["notes"], "");
    EXPECT_EQ(r["created_at"], relation["created_at"]);
    ok("update_interaction", json{{"req", {{"id", interaction["id"]}, {"contact_id", b}}}}.dump());
    json i = ok("get_interactions")[0];
    EXPECT_EQ(i["interaction_type"], "见面");
    EXPECT_EQ(i["content"], "");
    // An omitted date becomes the time of the edit, which cannot precede the creation time. This
    // is a text comparison and relies on both timestamps sorting as text.
    EXPECT_GE(i["date"].get<std::string>(), interaction["created_at"].get<std::string>());
}

TEST_F(EditCommands, LockedEditsAnswerLocked) {
    // Locks only after SetUp has made the records. The ids come from the fixture's copies, and the
    // requests are complete, so the lock is the only thing left to refuse them.
    state->lock();
    EXPECT_EQ(err("update_relation", relation_req(relation["id"], c).dump()), "应用已锁定");
    EXPECT_EQ(err("update_interaction", interaction_req(interaction["id"], b).dump()), "应用已锁定");
}

}  // namespace
}  // namespace kinloom::testing
