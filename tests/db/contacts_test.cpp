/*
 * Checks the contact commands end to end: each test creates contacts through create, then compares
 * what later commands return with the record that call gave back. The list from get_contacts
 * serves as the reference for what is stored, since updates and deletes answer only null. Every
 * test starts by adding its own contacts to an unlocked store, and failures are matched by their
 * exact message.
 */
#include <gtest/gtest.h>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

class ContactsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }
    // Takes req as JSON text and pastes it in unchanged, so the caller has to escape it; returns
    // the full record, id and times included.
    json create(const std::string& req) { return ok("create_contact", R"({"req":)" + req + "}"); }
};

TEST_F(ContactsTest, CreateWithOnlyANameFillsDefaults) {
    json c = create(R"({"name":"张三"})");
    // A key missing from the reply would read as null here, which differs from "", so this also
    // proves that the field is present.
    for (const char* key : {"phone", "email", "company", "position", "tags", "notes"}) EXPECT_EQ(c[key], "") << key;
    const std::vector<std::string> palette = {"#007aff", "#34c759", "#ff9500", "#ff3b30",
                                              "#af52de", "#5856d6", "#ff2d55"};
    // Any colour of the palette will do, so the test does not depend on which one is picked.
    EXPECT_NE(std::find(palette.begin(), palette.end(), c["avatar_color"].get<std::string>()), palette.end());
    EXPECT_EQ(c["created_at"], c["updated_at"]);
    EXPECT_EQ(ok("get_contacts"), json::array({c}));
}

TEST_F(ContactsTest, GivenTextsAreStoredExactlyEvenWhenEmpty) {
    // An empty colour that was given is kept, unlike a missing one, which gets a palette colour.
    // The spaces around the name are not trimmed.
    json c = create(R"({"name":"  a ","avatar_color":"","notes":"第一行\n\"二\""})");
    EXPECT_EQ(c["avatar_color"], "");
    EXPECT_EQ(c["name"], "  a ");
    EXPECT_EQ(ok("get_contacts")[0], c);
}

TEST_F(ContactsTest, CreatesGetDistinctIdsAndOrderedTimes) {
    json a = create(R"({"name":"a"})");
    json b = create(R"({"name":"b"})");
    EXPECT_NE(a["id"], b["id"]);
    // Not strictly less: two quick creates may share a timestamp. Comparing as text works while
    // all times have one fixed format.
    EXPECT_LE(a["created_at"].get<std::string>(), b["created_at"].get<std::string>());
}

TEST_F(ContactsTest, ListIsOrderedByteWiseByName) {
    for (const char* name : {"张三", "bob", "Zed", "alice", "Bob"}) create(std::string(R"({"name":")") + name + "\"}");
    std::vector<std::string> names;
    for (const auto& c : ok("get_contacts")) names.push_back(c["name"]);
    // Capitals come before small letters in ASCII, so Zed precedes alice, and 张 starts with byte
    // 0xE5, after every ASCII letter.
    EXPECT_EQ(names, (std::vector<std::string>{"Bob", "Zed", "alice", "bob", "张三"}));
}

TEST_F(ContactsTest, UpdateIsAWholeRecordWrite) {
    json c = create(R"({"name":"a","phone":"123","avatar_color":"#ff9500","tags":"x"})");
    std::string req = R"({"req":{"id":")" + c["id"].get<std::string>() + R"(","name":"b","email":"e"}})";
    EXPECT_EQ(ok("update_contact", req), nullptr);
    json after = ok("get_contacts")[0];
    EXPECT_EQ(after["name"], "b");
    // Fields left out of the request are reset, not kept: 123 and x are gone. A caller must send
    // the whole record to change one field.
    EXPECT_EQ(after["phone"], "");
    EXPECT_EQ(after["tags"], "");
    EXPECT_EQ(after["email"], "e");
    // A missing colour becomes this fixed default on update; the old #ff9500 is lost.
    EXPECT_EQ(after["avatar_color"], "#007aff");
    EXPECT_EQ(after["created_at"], c["created_at"]);
    EXPECT_GE(after["updated_at"].get<std::string>(), c["updated_at"].get<std::string>());
}

TEST_F(ContactsTest, OneContactReadsAsTheListGivesIt) {
    create(R"({"name":"a"})");
    json b = create(R"({"name":"b","phone":"138"})");
    // The new name 乙 still sorts after a, so this contact stays at index 1 of the list.
    EXPECT_EQ(ok("update_contact", R"({"req":{"id":")" + b["id"].get<std::string>() + R"(","name":"乙"}})"), nullptr);
    EXPECT_EQ(ok("get_contact", R"({"id":")" + b["id"].get<std::string>() + R"("})"), ok("get_contacts")[1]);
    EXPECT_EQ(err("get_contact", R"({"id":"no-such-id"})"), "未找到记录: no-such-id");
}

TEST_F(ContactsTest, UpdateOfAnUnknownIdIsNotFoundAndChangesNothing) {
    json c = create(R"({"name":"a"})");
    EXPECT_EQ(err("update_contact", R"({"req":{"id":"no-such-id","name":"b"}})"), "未找到记录: no-such-id");
    // Compares the whole record, so a changed updated_at would fail too.
    EXPECT_EQ(ok("get_contacts")[0], c);
}

TEST_F(ContactsTest, DeleteCascadesToItsRelationsAndInteractionsOnly) {
    std::string a = create(R"({"name":"a"})")["id"], b = create(R"({"name":"b"})")["id"],
                c = create(R"({"name":"c"})")["id"];
    auto relate = [&](const std::string& x, const std::string& y) {
        ok("create_relation", R"({"req":{"from_contact_id":")" + x + R"(","to_contact_id":")" + y + "\"}}");
    };
    // The three relations form a ring, with a once at the start and once at the end of one.
    // Deleting a must remove both, leaving only b to c.
    relate(a, b);
    relate(c, a);
    relate(b, c);
    ok("create_interaction", R"({"req":{"contact_id":")" + a + "\"}}");
    ok("create_interaction", R"({"req":{"contact_id":")" + b + "\"}}");

    EXPECT_EQ(ok("delete_contact", R"({"id":")" + a + "\"}"), nullptr);
    json relations = ok("get_relations");
    ASSERT_EQ(relations.size(), 1u);
    EXPECT_EQ(relations[0]["from_contact_id"], b);
    EXPECT_EQ(count("interactions"), 1);
    // Deleting an unknown id succeeds quietly, whereas updating one is an error.
    EXPECT_EQ(ok("delete_contact", R"({"id":"nobody"})"), nullptr);
    EXPECT_EQ(count("contacts"), 2);
}

}  // namespace
}  // namespace kinloom::testing
