// Changing the master password, and starting over without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "db/key_file.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

// Going through the json type escapes quotes and backslashes in the password, so the result stays
// valid JSON whatever characters a test picks.
std::string password_args(std::string_view password) { return json{{"password", password}}.dump(); }
std::string change_args(std::string_view current, std::string_view next) {
    return json{{"current", current}, {"new", next}}.dump();
}

class PasswordChange : public StoreTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since the steps below use its store. The password must
        // exist before the contact, because contact commands are refused while locked, and the key
        // is read while setup still holds the vault open.
        StoreTest::SetUp();
        ok("setup_master_password", password_args("old-pw"));
        contact = ok("create_contact", R"({"req":{"name":"张三"}})");
        key_before = *state->require_unlocked();
    }
    // The key file's three values.
    std::vector<std::string> vault_row() {
        // Two layers are tested: the read itself, then whether it found a record. Either one empty
        // gives an empty vector, so callers check for size 3 before indexing.
        auto record = db::read_key_file(dir.file("kinloom.db"));
        if (!record || !*record) return {};
        return {(*record)->salt, (*record)->verifier, (*record)->encrypted_data_key};
    }
    std::string store_bytes() {
        // Binary mode keeps each byte as stored. A file that cannot be opened reads as an empty
        // string.
        std::ifstream in(dir.file("kinloom.db"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    json contact;
    DataKey key_before;
};

TEST_F(PasswordChange, OnlyTheNewPasswordUnlocksTheSameKey) {
    const auto before = vault_row();
    EXPECT_EQ(ok("change_master_password", change_args("old-pw", "新密码1")), nullptr);
    EXPECT_TRUE(state->is_unlocked());
    const auto after = vault_row();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[0], before[0]) << "a new salt";
    EXPECT_NE(after[1], before[1]) << "a new verifier";
    EXPECT_NE(after[2], before[2]);

    // Locking drops the key from memory, so the unlock below has to recover it from the rewritten
    // record. Getting key_before back, and the contact with it, shows that the password change
    // left the data key alone.
    ok("lock");
    EXPECT_EQ(err("unlock", password_args("old-pw")), "主密码错误");
    ok("unlock", password_args("新密码1"));
    EXPECT_EQ(*state->require_unlocked(), key_before);
    EXPECT_EQ(ok("get_contacts"), json::array({contact}));
}

// Only the key file changes: the data key is wrapped anew, not one byte of
// the store is written.
TEST_F(PasswordChange, KeepsTheStoreFileAsItIs) {
    // Closing lets SQLite move pending write-ahead pages into the main file, so the bytes read
    // next are settled.
    state->db.close();
    const std::string before = store_bytes();
    ok("lock");
    ok("unlock", password_args("old-pw"));
    EXPECT_EQ(ok("change_master_password", change_args("old-pw", "新密码1")), nullptr);
    // Closed again before comparing: a page written by the password change might otherwise still
    // sit in the write-ahead log and go unnoticed.
    state->db.close();
    EXPECT_EQ(store_bytes(), before);
    ok("lock");
    ok("unlock", password_args("新密码1"));
    EXPECT_EQ(ok("get_contacts"), json::array({contact}));
}

TEST_F(PasswordChange, AWrongCurrentPasswordChangesNothing) {
    const auto before = vault_row();
    // Differs from the real password in letter case alone. The checks after it cover the record,
    // the lock state and both passwords, since an error reply by itself would not prove that
    // nothing was written.
    EXPECT_EQ(err("change_master_password", change_args("old-PW", "新密码1")), "主密码错误");
    EXPECT_EQ(vault_row(), before);
    EXPECT_TRUE(state->is_unlocked());
    ok("lock");
    EXPECT_EQ(err("unlock", password_args("新密码1")), "主密码错误");
    ok("unlock", password_args("old-pw"));
}

TEST_F(PasswordChange, AWriteThatFailsLeavesTheOldPasswordWorking) {
    const auto before = vault_row();
    // The key file cannot be written after the new wrapping has been made.
    std::filesystem::create_directory(dir.file("kinloom.key.new"));
    EXPECT_TRUE(
        err("change_master_password", change_args("old-pw", "新密码1")).starts_with("加密错误: 无法保存主密码记录"));
    // Cleared before the record is compared and the passwords are tried, so those steps run
    // without the obstacle.
    std::filesystem::remove(dir.file("kinloom.key.new"));
    EXPECT_EQ(vault_row(), before);
    ok("lock");
    EXPECT_EQ(err("unlock", password_args("新密码1")), "主密码错误");
    ok("unlock", password_args("old-pw"));
    EXPECT_EQ(*state->require_unlocked(), key_before);
}

TEST_F(PasswordChange, IsGatedAndChecksItsArguments) {
    // The vault is unlocked here, so the missing key is what gets reported; once locked, complete
    // arguments are refused for the lock instead.
    EXPECT_EQ(err("change_master_password", R"({"current":"old-pw"})"),
              "invalid args `new` for command `change_master_password`: command change_master_password missing "
              "required key new");
    ok("lock");
    EXPECT_EQ(err("change_master_password", change_args("old-pw", "新密码1")), "应用已锁定");
    ok("unlock", password_args("old-pw"));
}

TEST_F(PasswordChange, StartOverEmptiesEverythingLockedOrNot) {
    // The locked round goes first and uses the password from SetUp. It ends with no password at
    // all, so the unlocked round has to set up "again" before it can create a contact.
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        if (!locked) ok("setup_master_password", password_args("again"));
        ok("create_contact", R"({"req":{"name":"李四"}})");
        ok("save_settings", R"({"settings":{"auto_lock_minutes":9,"default_relation_type":"x"}})");
        if (locked) ok("lock");
        EXPECT_EQ(ok("start_over"), nullptr);
        EXPECT_FALSE(state->is_unlocked());
        for (const char* name : {"kinloom.db", "kinloom.db-wal", "kinloom.key", "kinloom.key.bak"})
            EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
        EXPECT_EQ(ok("check_has_master_password"), false);
        // Even the password that was once right gets "not set" rather than "wrong", as no record
        // is left to check it against.
        EXPECT_EQ(err("unlock", password_args("old-pw")), "主密码未设置");
    }
}

}  // namespace
}  // namespace kinloom::testing
