// The command bridge: name lookup, argument decoding, the gate, encoding.
#include <gtest/gtest.h>

#include <map>

#include "api_shape.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// Sends commands by name and JSON text through the StoreTest helpers and compares the replies,
// often character for character. Together the tests follow a call through its stages: the name is
// looked up, the arguments are decoded, the lock is checked, and the result is encoded. The store
// is locked when a test body begins, so tests that need it open call unlock_directly first. The
// gate test walks command_table and takes its arguments from kDecodableArgs or, failing that, from
// the shape the row itself describes.
class BridgeTest : public StoreTest {};

// Names match exactly, including case and trailing spaces, and the message echoes the name
// untouched. That is why the empty name leaves two adjacent spaces in the expected text.
TEST_F(BridgeTest, UnknownNamesAreRejectedAsReceived) {
    EXPECT_EQ(err("Lock"), "Command Lock not found");
    EXPECT_EQ(err(""), "Command  not found");
    EXPECT_EQ(err("get_contacts "), "Command get_contacts  not found");
}

// A missing top-level key is reported with the command's name, while a key missing inside a
// structured argument is reported as a missing field. The integer 3000000000 is a whole number
// above the i32 maximum of 2147483647, so it is an invalid value, whereas 1.5 and "5" are invalid
// types.
TEST_F(BridgeTest, ArgumentProblemsAreRejectedBeforeTheGate) {
    // Locked throughout: a bad argument still gets the argument text.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"unlock", "{}", "invalid args `password` for command `unlock`: command unlock missing required key password"},
        {"unlock", R"({"password":5})",
         "invalid args `password` for command `unlock`: invalid type: integer `5`, expected a string"},
        {"delete_contact", "{}",
         "invalid args `id` for command `delete_contact`: command delete_contact missing required key id"},
        {"delete_contact", R"({"id":null})",
         "invalid args `id` for command `delete_contact`: invalid type: null, expected a string"},
        {"get_interactions", R"({"contactId":7})",
         "invalid args `contactId` for command `get_interactions`: invalid type: integer `7`, expected a string"},
        {"create_contact", R"({"req":{}})", "invalid args `req` for command `create_contact`: missing field `name`"},
        {"create_contact", R"({"req":{"name":"a","phone":1}})",
         "invalid args `req` for command `create_contact`: invalid type: integer `1`, expected a string"},
        {"create_contact", R"({"req":"x"})",
         "invalid args `req` for command `create_contact`: invalid type: string \"x\", expected struct "
         "CreateContactRequest"},
        {"create_relation", R"({"req":{"from_contact_id":"a"}})",
         "invalid args `req` for command `create_relation`: missing field `to_contact_id`"},
        {"update_contact", R"({"req":{"name":"a"}})",
         "invalid args `req` for command `update_contact`: missing field `id`"},
        {"create_interaction", R"({"req":{"content":"x"}})",
         "invalid args `req` for command `create_interaction`: missing field `contact_id`"},
        {"save_settings", R"({"settings":{"auto_lock_minutes":5}})",
         "invalid args `settings` for command `save_settings`: missing field `default_relation_type`"},
        {"save_settings", R"({"settings":{"auto_lock_minutes":3000000000,"default_relation_type":""}})",
         "invalid args `settings` for command `save_settings`: invalid value: integer `3000000000`, expected i32"},
        {"save_settings", R"({"settings":{"auto_lock_minutes":1.5,"default_relation_type":""}})",
         "invalid args `settings` for command `save_settings`: invalid type: floating point `1.5`, expected i32"},
        {"save_settings", R"({"settings":{"auto_lock_minutes":"5","default_relation_type":""}})",
         "invalid args `settings` for command `save_settings`: invalid type: string \"5\", expected i32"},
    };
    // Every row fails on this same source line, so the name and arguments are streamed to tell
    // which one it was.
    for (const auto& [name, args, text] : cases) EXPECT_EQ(err(name, args), text) << name << " " << args;
    // Empty tables show that none of the rejected creates or saves wrote a row before failing.
    EXPECT_EQ(count("contacts"), 0);
    EXPECT_EQ(count("settings"), 0);
}

// Arguments that decode, for the commands that take structured ones; those
// that take only texts, numbers and flags get them from their shape. The
// gate is applied only after decoding.
const std::map<std::string, std::string, std::less<>> kDecodableArgs = {
    {"setup_master_password", R"({"password":"pw"})"},
    {"unlock", R"({"password":"pw"})"},
    {"create_contact", R"({"req":{"name":"a"}})"},
    {"update_contact", R"({"req":{"id":"x","name":"a"}})"},
    {"delete_contact", R"({"id":"x"})"},
    {"create_relation", R"({"req":{"from_contact_id":"a","to_contact_id":"b"}})"},
    {"delete_relation", R"({"id":"x"})"},
    {"create_interaction", R"({"req":{"contact_id":"a"}})"},
    {"delete_interaction", R"({"id":"x"})"},
    {"save_settings", R"({"settings":{"auto_lock_minutes":1,"default_relation_type":"x"}})"},
    {"set_preference", R"({"key":"k","value":"v"})"},
    {"update_relation",
     R"({"req":{"id":"x","from_contact_id":"a","to_contact_id":"b","relation_type":"","label":"","notes":""}})"},
    {"update_interaction", R"({"req":{"id":"x","contact_id":"a","interaction_type":"","content":"","date":""}})"},
    {"change_master_password", R"({"current":"pw","new":"pw2"})"},
    {"search_all", R"({"query":"x"})"},
    {"save_pinyin", R"({"items":[]})"},
    {"save_contact_date",
     R"({"req":{"contact_id":"a","label":"x","month":1,"day":1,"lunar":false,"leap_month":false}})"},
    {"get_contact_dates", R"({"contactId":"a"})"},
    {"get_contact_relations", R"({"contactId":"a"})"},
    {"delete_contact_date", R"({"id":"x"})"},
    {"set_contact_cadence", R"({"contactId":"a","days":7})"},
    {"set_tag_cadence", R"({"tag":"a","days":7})"},
    {"get_contact_cadence", R"({"contactId":"a"})"},
    {"get_contact_timeline", R"({"contactId":"a"})"},
    {"save_graph_positions", R"({"fingerprint":"","positions":[]})"},
    {"import_records", R"({"data":{}})"},
    {"backup_store", R"({"path":"x.age","passphrase":"pw"})"},
    {"restore_store", R"({"path":"x.age","passphrase":"pw"})"},
    {"inspect_backup", R"({"path":"x.age","passphrase":"pw"})"},
    {"save_backup", R"({"passphrase":"pw"})"},
    {"upload_backup_chunk", R"({"data":""})"},
    {"inspect_uploaded_backup", R"({"passphrase":"pw"})"},
    {"restore_uploaded_backup", R"({"passphrase":"pw"})"},
};

// Picks arguments that get a command past decoding. A table entry wins; otherwise a value is made
// for each required argument from its declared type, so a required string `id` with an optional
// number gives {"id":"x"}.
std::string decodable_args(const CommandRow& row) {
    if (auto args = kDecodableArgs.find(row.name); args != kDecodableArgs.end()) return args->second;
    api::CommandShape shape;
    row.shape(shape);
    // Starts as an explicit object because a default json value is null, and a command without
    // arguments would then be sent "null" instead of "{}".
    nlohmann::json args = nlohmann::json::object();
    for (const auto& arg : shape.args) {
        // Optional arguments are left out, so the generated text holds only what decoding insists
        // on. A required argument of some other type gets no value here, and its command needs an
        // entry in kDecodableArgs.
        if (arg.optional) continue;
        if (arg.type == "string") args[std::string(arg.key)] = "x";
        if (arg.type == "number") args[std::string(arg.key)] = 7;
        if (arg.type == "boolean") args[std::string(arg.key)] = false;
    }
    return args.dump();
}

// All commands run in table order against one store, so a later command sees whatever the earlier
// ones left behind.
TEST_F(BridgeTest, TheGateColumnDecidesWhichCommandsAnswerLockedWhileLocked) {
    for (const auto& row : command_table()) {
        Reply reply = call(std::string(row.name), decodable_args(row));
        // Some commands, such as setting up a password, may leave the store open. Locking again
        // after each call makes the next row start locked; the reply is already held, so this
        // cannot alter it.
        state->lock();
        // An argument error differs from the locked text, so without this check a row that never
        // reached the gate would pass the inequality below. The leading quote is matched because
        // the reply is still encoded JSON.
        ASSERT_FALSE(reply.json.starts_with("\"invalid args")) << row.name << ": add decodable arguments above";
        if (row.gate == Gate::Unlocked) {
            EXPECT_EQ(reply.json, "\"应用已锁定\"") << row.name;
        } else {
            // Only the locked answer is ruled out. A command that is open while locked may still
            // fail here for a reason of its own.
            EXPECT_NE(reply.json, "\"应用已锁定\"") << row.name;
        }
    }
}

TEST_F(BridgeTest, OpenCommandsAnswerWhileLocked) {
    // No settings have been saved, so these are the defaults.
    EXPECT_EQ(call("get_settings").json, R"({"auto_lock_minutes":5,"default_relation_type":"朋友"})");
    EXPECT_EQ(call("is_unlocked").json, "false");
    EXPECT_EQ(call("check_has_master_password").json, "false");
    // Locking a store that is already locked still succeeds, with null as its reply.
    EXPECT_EQ(call("lock").json, "null");
}

// Anyone at the locked window could otherwise turn auto-lock off.
TEST_F(BridgeTest, SettingsCannotBeChangedWhileLocked) {
    EXPECT_EQ(err("save_settings", R"({"settings":{"auto_lock_minutes":0,"default_relation_type":"x"}})"),
              "应用已锁定");
    // Checks both the table and the reply: no row was written, and the defaults are still what a
    // reader gets.
    EXPECT_EQ(count("settings"), 0);
    EXPECT_EQ(call("get_settings").json, R"({"auto_lock_minutes":5,"default_relation_type":"朋友"})");
}

TEST_F(BridgeTest, ExtraKeysAreIgnoredAndNullMeansAbsent) {
    unlock_directly();
    // The id sent by the caller is ignored and a generated one is used, the null phone is stored
    // as an empty string, and unknown keys are accepted both inside `req` and beside it.
    auto c = ok("create_contact", R"({"req":{"name":"甲","id":"mine","phone":null,"extra":[1]},"more":1})");
    EXPECT_NE(c["id"], "mine");
    EXPECT_EQ(c["phone"], "");
    // Deleting an id that does not exist counts as success.
    EXPECT_EQ(call("delete_relation", R"({"id":"nope","other":true})").json, "null");
    EXPECT_EQ(ok("get_interactions", R"({"contactId":null})"), ok("get_interactions"));
}

TEST_F(BridgeTest, RepliesAreCompactWithKeysInDeclaredOrder) {
    unlock_directly();
    Reply created = call("create_contact", R"({"req":{"name":"N","avatar_color":"#fff"}})");
    auto c = nlohmann::json::parse(created.json);
    // Compares text, since parsing would hide key order and spacing. The generated id and time are
    // spliced in from the reply, and created_at also fills the updated_at slot, so the two must be
    // equal on a new contact.
    std::string expected = R"({"id":")" + c["id"].get<std::string>() +
                           R"(","name":"N","phone":"","email":"","company":"","position":"","tags":"","notes":"",)" +
                           R"("avatar_color":"#fff","created_at":")" + c["created_at"].get<std::string>() +
                           R"(","updated_at":")" + c["created_at"].get<std::string>() + R"("})";
    EXPECT_EQ(created.json, expected);
    // Lists with nothing in them are encoded as [] and not as null.
    EXPECT_EQ(
        call("get_dashboard").json,
        R"({"contact_count":1,"relation_count":0,"interaction_count":0,"recent_interactions":[],"tag_stats":[]})");
}

TEST_F(BridgeTest, ExportReplyIsAJsonStringHoldingTheDocument) {
    unlock_directly();
    Reply reply = call("export_data");
    ASSERT_TRUE(reply.ok);
    // One parse removes only the outer string encoding. What remains is the document itself,
    // indented by two spaces.
    auto text = nlohmann::json::parse(reply.json);
    ASSERT_TRUE(text.is_string());
    EXPECT_EQ(text.get<std::string>(), "{\n  \"contacts\": [],\n  \"interactions\": [],\n  \"relations\": []\n}");
}

TEST_F(BridgeTest, ArgumentsTextThatIsNotJsonIsRejected) {
    // get_settings takes no arguments, yet malformed text still fails it. The same call with {}
    // succeeds, so the text alone causes the failure.
    EXPECT_FALSE(invoke(*state, "get_settings", std::string_view("{oops")).ok);
    EXPECT_TRUE(invoke(*state, "get_settings", std::string_view("{}")).ok);
}

}  // namespace
}  // namespace kinloom::testing
