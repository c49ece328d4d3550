/*
 * Drives the vault commands through the bridge and checks what they leave in the key file and in
 * memory. The fixture works on both sides: commands go in through ok, err and call, while row,
 * write_row and edit_vault read or change the key file behind the program's back. held_key shows
 * which data key the state holds, and restart replaces that state so that the file alone carries
 * the vault over. The format itself is checked against the argon2 library and the reference
 * helpers, in both directions: they open what setup wrote, and unlock opens what they wrote.
 */
#include <argon2.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "commands/commands.hpp"
#include "db/key_file.hpp"
#include "support/temp_store.hpp"
#include "vault/reference.hpp"

namespace kinloom::testing {
namespace {

namespace ref = reference;
using nlohmann::json;

std::string password_args(std::string_view password) { return json{{"password", password}}.dump(); }

class VaultCommands : public StoreTest {
protected:
    // The database path stands for the whole vault: the key file functions take it and work out
    // their own paths from it.
    std::string store() const { return dir.file("kinloom.db"); }

    // The key file's record.
    MasterKeyRow row() {
        // A failed read is recorded as a test failure and an empty row is returned, so the caller
        // goes on without dereferencing a missing record. ASSERT_TRUE cannot be used here because
        // it returns without a value.
        auto record = db::read_key_file(store());
        EXPECT_TRUE(record && *record);
        return record && *record ? **record : MasterKeyRow{};
    }

    // Writes the key file and its copy as other software would.
    void write_row(const MasterKeyRow& r) { ASSERT_TRUE(db::write_key_file(store(), r)); }

    // Applies `sql` to the vault as a one-row master_key table and writes
    // the result back to both files: a value that is no longer text is
    // written as a number, a deleted row removes the files.
    void edit_vault(const std::string& sql) {
        // The table lives in memory, so an edit written as SQL touches neither the real store nor
        // its connection. The ASSERT macros leave just this helper; the calling test carries on
        // after a failure.
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &conn), SQLITE_OK);
        // The three value columns have no declared type, so SQLite keeps whatever type an edit
        // gives them. The column type check further down depends on that.
        sqlite3_exec(conn, "CREATE TABLE master_key (id INTEGER PRIMARY KEY, salt, verifier, encrypted_data_key)",
                     nullptr, nullptr, nullptr);
        // With no record to load the table stays empty, and unless `sql` inserts a row the call
        // ends by removing the files.
        if (auto record = db::read_key_file(store()); record && *record) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(conn, "INSERT INTO master_key VALUES (1, ?1, ?2, ?3)", -1, &stmt, nullptr);
            const MasterKeyRow& r = **record;
            // The length -1 reads up to the terminating zero, and SQLITE_TRANSIENT makes SQLite
            // take its own copy of the text.
            sqlite3_bind_text(stmt, 1, r.salt.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, r.verifier.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, r.encrypted_data_key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(stmt);
            sqlite3_finalize(stmt);
        }
        ASSERT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, "SELECT salt, verifier, encrypted_data_key FROM master_key", -1, &stmt, nullptr);
        // No row is left after a DELETE. Statement and connection are released before the
        // assertion, which may return early.
        if (sqlite3_step(stmt) != SQLITE_ROW) {
            sqlite3_finalize(stmt);
            sqlite3_close(conn);
            ASSERT_TRUE(db::remove_key_file(store()));
            return;
        }
        // Built as plain JSON instead of through write_key_file, because MasterKeyRow holds text
        // and could not carry a value of the wrong type.
        json file{{"version", 1}, {"cipher", "sqlcipher4"}};
        const char* names[] = {"salt", "verifier", "encrypted_data_key"};
        for (int i = 0; i < 3; ++i) {
            // Example: after "salt = x'00ff'" the column is a blob, not text, so the file gets
            // "salt": 0.
            if (sqlite3_column_type(stmt, i) == SQLITE_TEXT)
                file[names[i]] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            else
                file[names[i]] = 0;
        }
        sqlite3_finalize(stmt);
        sqlite3_close(conn);
        // Both files receive the same text, so no unedited copy of the record is left beside the
        // changed one.
        for (const std::string& path : {db::key_file_path(store()), db::key_copy_path(store())}) {
            std::ofstream(path, std::ios::trunc) << file.dump();
        }
    }

    std::optional<DataKey> held_key() {
        // Being locked becomes nullopt, which lets tests compare the lock state and the key in a
        // single EXPECT_EQ.
        auto key = state->require_unlocked();
        if (!key) return std::nullopt;
        return *key;
    }

    // Closes and reopens the store, as a new run of the program would.
    void restart() {
        // The old state goes first, so the store is not held twice when it is opened again. The
        // new state starts without a key, and whatever a test finds afterwards came from disk.
        state.reset();
        auto opened = Database::open(dir.file("kinloom.db"));
        ASSERT_TRUE(opened.has_value());
        state = std::make_unique<AppState>(std::move(*opened));
    }
};

// One user's story through the bridge; each step names the reply it expects
// and the lock state after it.
TEST_F(VaultCommands, FollowsTheLifecycleThroughTheBridge) {
    // Steps share one state and build on each other, so moving or removing one changes what the
    // later ones should expect.
    struct Step {
        std::string_view command;
        std::string args;
        std::string reply;  // JSON text on success, error text otherwise
        bool ok;
        bool unlocked_after;
    };
    // Two rules are easy to miss here. A wrong password given while unlocked is refused but does
    // not lock: "First" fails and the vault stays open. Setup is refused while locked once a
    // password exists, yet replaces the password while unlocked, after which "first" no longer
    // works.
    const Step steps[] = {
        {"check_has_master_password", "{}", "false", true, false},
        {"is_unlocked", "{}", "false", true, false},
        {"unlock", password_args("first"), "主密码未设置", false, false},
        {"lock", "{}", "null", true, false},
        {"get_contacts", "{}", "应用已锁定", false, false},
        {"setup_master_password", password_args("first"), "null", true, true},
        {"check_has_master_password", "{}", "true", true, true},
        {"is_unlocked", "{}", "true", true, true},
        {"get_contacts", "{}", "[]", true, true},
        {"lock", "{}", "null", true, false},
        {"lock", "{}", "null", true, false},
        {"get_contacts", "{}", "应用已锁定", false, false},
        {"setup_master_password", password_args("second"), "应用已锁定", false, false},
        {"unlock", password_args("second"), "主密码错误", false, false},
        {"unlock", password_args("first"), "null", true, true},
        {"unlock", password_args("First"), "主密码错误", false, true},
        {"unlock", password_args("first"), "null", true, true},
        {"setup_master_password", password_args("second"), "null", true, true},
        {"lock", "{}", "null", true, false},
        {"unlock", password_args("first"), "主密码错误", false, false},
        {"unlock", password_args("second"), "null", true, true},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i) + ": " + std::string(s.command) + " " + s.args);
        Reply reply = call(s.command, s.args);
        EXPECT_EQ(reply.ok, s.ok);
        // Error texts travel as JSON strings, so the expected text is dumped to gain its quotes;
        // success replies are already JSON and are compared as they are.
        EXPECT_EQ(reply.json, s.ok ? s.reply : json(s.reply).dump());
        EXPECT_EQ(state->is_unlocked(), s.unlocked_after);
    }
}

TEST_F(VaultCommands, SetupWritesARowThatOtherSoftwareCanOpen) {
    const std::string password = "correct horse 电池 staple";
    ok("setup_master_password", password_args(password));
    const MasterKeyRow r = row();

    // 16 bytes fill five groups of three with one byte over: six groups of four characters, 24 in
    // all, the last ending in "==".
    EXPECT_EQ(r.salt.size(), 24u);
    EXPECT_TRUE(r.salt.ends_with("==")) << r.salt;
    // The prefix checked below takes 31 characters, the unpadded 16-byte salt 22, a "$" one and
    // the unpadded 32-byte hash 43: 31 + 22 + 1 + 43 = 97. Since the verifier drops the padding,
    // the later search uses just the first 22 characters of the record's salt.
    EXPECT_EQ(r.verifier.size(), 97u);
    EXPECT_TRUE(r.verifier.starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << r.verifier;
    // 96 characters without padding are 72 bytes: 44 for the wrapped text, 12 for the nonce and 16
    // more.
    EXPECT_EQ(r.encrypted_data_key.size(), 96u);
    EXPECT_EQ(r.encrypted_data_key.find('='), std::string::npos);

    EXPECT_EQ(argon2id_verify(r.verifier.c_str(), password.data(), password.size()), ARGON2_OK);
    const auto salt = ref::unbase64(r.salt);
    ASSERT_EQ(salt.size(), 16u);
    // The verifier's salt is drawn apart from the wrapping key's.
    EXPECT_EQ(r.verifier.find(r.salt.substr(0, 22)), std::string::npos);
    const auto wrapping = ref::argon2id_vault(password, salt);
    // What was wrapped is the key's base64 text, not its raw bytes: 32 bytes make 44 characters,
    // so a second decoding is needed to reach the key.
    const auto plain = ref::unwrap(r.encrypted_data_key, wrapping);
    ASSERT_EQ(plain.size(), 44u);
    const auto key = ref::unbase64(std::string(plain.begin(), plain.end()));
    ASSERT_EQ(key.size(), 32u);

    auto held = held_key();
    ASSERT_TRUE(held);
    EXPECT_TRUE(std::equal(key.begin(), key.end(), held->bytes().begin()));
}

TEST_F(VaultCommands, UnlocksARowWrittenByOtherSoftware) {
    const std::string password = "他人的密码";
    const auto salt = ref::bytes("0123456789ABCDEF");
    std::array<std::uint8_t, 32> key;
    // Bytes run from 200 down to 169, all different, so a shifted or reordered key would not
    // compare equal.
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(200 - i);
    const std::array<std::uint8_t, 12> nonce{1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144};
    const auto wrapping = ref::argon2id_vault(password, salt);
    // The verifier gets a salt of its own, apart from the wrapping salt, and the key is turned
    // into base64 text before wrapping, matching the layout that setup writes.
    write_row({ref::base64(salt), ref::verifier(password, ref::bytes("another salt 16b")),
               ref::wrap(ref::bytes(ref::base64(key)), wrapping, nonce)});

    // One trailing space is enough to be refused, so the password is not trimmed before the check.
    EXPECT_EQ(err("unlock", password_args("他人的密码 ")), "主密码错误");
    EXPECT_FALSE(state->is_unlocked());
    ok("unlock", password_args(password));
    auto held = held_key();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->bytes(), key);
}

TEST_F(VaultCommands, EveryRunStartsLockedAndTheSamePasswordStillUnlocks) {
    ok("setup_master_password", password_args("first"));
    const auto key = held_key();
    // No lock command is sent first: the locked state below comes from the restart itself.
    // Settings are still answered while locked, whereas the dashboard is refused.
    restart();
    EXPECT_EQ(ok("is_unlocked"), false);
    EXPECT_EQ(ok("check_has_master_password"), true);
    EXPECT_EQ(err("get_dashboard"), "应用已锁定");
    EXPECT_TRUE(ok("get_settings").is_object());
    ok("unlock", password_args("first"));
    EXPECT_EQ(held_key(), key);
}

TEST_F(VaultCommands, TheEmptyPasswordIsAPassword) {
    ok("setup_master_password", password_args(""));
    ok("lock");
    // A single space must not count as empty, which would happen if the input were trimmed.
    EXPECT_EQ(err("unlock", password_args(" ")), "主密码错误");
    EXPECT_EQ(err("unlock", password_args("x")), "主密码错误");
    ok("unlock", password_args(""));
    EXPECT_TRUE(state->is_unlocked());
}

TEST_F(VaultCommands, ADeletedRowMeansNoPassword) {
    ok("setup_master_password", password_args("first"));
    ok("lock");
    edit_vault("DELETE FROM master_key");
    EXPECT_EQ(ok("check_has_master_password"), false);
    EXPECT_EQ(err("unlock", password_args("first")), "主密码未设置");
    // With no password set, a new one can be chosen while locked.
    ok("setup_master_password", password_args("fresh"));
    EXPECT_TRUE(state->is_unlocked());
}

// Another copy of the program wipes the notebook or sets a new password
// while this one is unlocked: the next gated command finds the row it
// unlocked against gone or changed, and locks.
TEST_F(VaultCommands, AVaultRowChangedByOthersLocksAtTheNextGatedCommand) {
    // The second entry appends an empty string, so the files are rewritten with an equal record.
    // It shows that a change in the values locks the vault, not the mere rewriting of the files.
    const std::string changes[] = {
        "DELETE FROM master_key",
        "UPDATE master_key SET verifier = verifier || ''",  // unchanged: stays unlocked
        "UPDATE master_key SET encrypted_data_key = 'AAAA'",
        "UPDATE master_key SET salt = 'AAAAAAAAAAAAAAAAAAAAAA=='",
    };
    ok("setup_master_password", password_args("first"));
    const MasterKeyRow good = row();
    for (const std::string& change : changes) {
        SCOPED_TRACE(change);
        // Each round puts the good record back and unlocks against it, so the edit that follows is
        // the one difference the next command can notice.
        write_row(good);
        ok("lock");
        ok("unlock", password_args("first"));
        EXPECT_EQ(ok("get_contacts"), json::array());
        edit_vault(change);
        const bool same = change.find("|| ''") != std::string::npos;
        if (same) {
            EXPECT_EQ(ok("get_contacts"), json::array());
            EXPECT_TRUE(state->is_unlocked());
        } else {
            // A writing command is used on purpose: the count of zero afterwards shows that the
            // lock took effect before the contact was stored.
            EXPECT_EQ(err("create_contact", R"({"req":{"name":"甲"}})"), "应用已锁定");
            EXPECT_FALSE(state->is_unlocked());
            EXPECT_EQ(count("contacts"), 0);
        }
    }
}

// A damaged row: each failure is reported in its turn and changes nothing,
// whether the vault was locked or unlocked when it happened.
TEST_F(VaultCommands, ADamagedRowFailsUnlockAndLeavesTheLockStateAlone) {
    ok("setup_master_password", password_args("first"));
    const MasterKeyRow good = row();
    const auto key = held_key();
    ASSERT_TRUE(key);

    struct Case {
        std::string sql;             // applied to the good row
        std::string right_password;  // reply to "first"
        std::string wrong_password;  // reply to "other"
    };
    const std::string damaged = "主密码记录已损坏";
    // The two replies reveal the order of the checks. A malformed salt or verifier is reported for
    // either password. A well-formed but different salt passes that stage, and the verifier, which
    // carries its own salt, still tells the passwords apart: "other" is wrong, while "first" gets
    // through and then fails to unwrap the key. Damage to the wrapped key likewise shows up for
    // the right password alone.
    const Case cases[] = {
        {"UPDATE master_key SET salt = 'not base64!'", damaged, damaged},
        {"UPDATE master_key SET salt = substr(salt, 1, 22)", damaged, damaged},
        {"UPDATE master_key SET salt = 'AAAAAA=='", damaged, damaged},
        {"UPDATE master_key SET salt = 'AAAAAAAAAAAAAAAAAAAAAA=='", damaged, "主密码错误"},
        {"UPDATE master_key SET encrypted_data_key = 'AAAAAAAAAAAAAAA='", damaged, "主密码错误"},
        {"UPDATE master_key SET encrypted_data_key = substr(encrypted_data_key, 1, 94)", damaged, "主密码错误"},
        {"UPDATE master_key SET verifier = 'plain text'", damaged, damaged},
        {"UPDATE master_key SET verifier = replace(verifier, '$argon2id$', '$argon2q$')", damaged, damaged},
        // Hostile costs: minutes at 4 GiB, or never returning.
        {"UPDATE master_key SET verifier = replace(verifier, 'm=19456,t=2', 'm=4194304,t=1000')", damaged, damaged},
        {"UPDATE master_key SET verifier = replace(verifier, 't=2', 't=4294967295')", damaged, damaged},
        {"UPDATE master_key SET verifier = CAST(verifier AS BLOB)", damaged, damaged},
        {"UPDATE master_key SET salt = x'00ff'", damaged, damaged},
        {"DELETE FROM master_key", "主密码未设置", "主密码未设置"},
    };
    for (bool unlocked : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql + (unlocked ? " (unlocked)" : " (locked)"));
            // Starting from the good record keeps damage from piling up across cases, and brings
            // the files back after a round that deleted them.
            write_row(good);
            edit_vault(c.sql);
            // The key is placed directly, because a damaged record could not be unlocked to reach
            // this state.
            if (unlocked)
                state->set_data_key(*key);
            else
                state->lock();
            EXPECT_EQ(err("unlock", password_args("first")), c.right_password);
            EXPECT_EQ(err("unlock", password_args("other")), c.wrong_password);
            // Setup agrees: a row that is there, damaged or not, is not replaced while locked.
            if (!unlocked && c.right_password == damaged) {
                EXPECT_EQ(ok("check_has_master_password"), true);
                EXPECT_EQ(err("setup_master_password", password_args("new")), "应用已锁定");
            }
            // Neither failed unlock may take away a key that was held or supply one that was not.
            EXPECT_EQ(held_key(), unlocked ? key : std::nullopt);
        }
    }
}

TEST_F(VaultCommands, ASetupThatCannotWriteTheKeyFileChangesNothing) {
    ok("setup_master_password", password_args("first"));
    const auto key = held_key();
    const MasterKeyRow before = row();
    // A folder where the key file's temporary copy must go.
    std::filesystem::create_directory(db::key_file_path(store()) + ".new");
    EXPECT_TRUE(err("setup_master_password", password_args("second")).starts_with("加密错误: 无法保存主密码记录"));
    // The held key and the record are checked separately, as a failed setup could have changed
    // either one. Unlocking with "first" then shows that they still belong together.
    EXPECT_EQ(held_key(), key);
    EXPECT_EQ(row(), before);
    ok("lock");
    ok("unlock", password_args("first"));
}

// While unlocked, a second setup replaces the password; the data key stays,
// since every page of the store is encrypted with it.
TEST_F(VaultCommands, ASecondSetupReplacesTheRowAndKeepsTheDataKey) {
    ok("setup_master_password", password_args("first"));
    const MasterKeyRow before = row();
    const auto key_before = held_key();
    ok("setup_master_password", password_args("second"));
    const MasterKeyRow after = row();
    EXPECT_NE(after.salt, before.salt);
    EXPECT_NE(after.verifier, before.verifier);
    EXPECT_NE(after.encrypted_data_key, before.encrypted_data_key);
    EXPECT_EQ(held_key(), key_before);
    // Restarting discards the key in memory, so the final comparison proves that the new record
    // wraps the same data key and not just that the old one was still held.
    restart();
    EXPECT_EQ(err("unlock", password_args("first")), "主密码错误");
    ok("unlock", password_args("second"));
    EXPECT_EQ(held_key(), key_before);
}

}  // namespace
}  // namespace kinloom::testing
