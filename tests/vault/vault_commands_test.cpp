/*
 * Drives the vault commands with JSON arguments and checks the reply, the lock state and the
 * stored master key row after them. The fixture reads and writes that row over the raw connection,
 * and the reference functions build or open its texts, so the stored format is tested from both
 * sides. State lives in two places, the row on disk and the data key in memory, and many tests
 * change one and check what becomes of the other. Most follow the order that the commands need:
 * setup, lock, then unlock.
 */
#include <argon2.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/commands.hpp"
#include "support/temp_store.hpp"
#include "vault/reference.hpp"

namespace kinloom::testing {
namespace {

namespace ref = reference;
using nlohmann::json;

std::string password_args(std::string_view password) { return json{{"password", password}}.dump(); }

// Sets no password of its own, so a test starts with no master key row and the vault locked.
class VaultCommands : public StoreTest {
protected:
    // Reads the single row and fails the test unless there is exactly one, with id 1.
    MasterKeyRow row() {
        auto r = db().with_connection([](sqlite3* conn) {
            MasterKeyRow out;
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(conn, "SELECT id, salt, verifier, encrypted_data_key FROM master_key", -1, &stmt,
                               nullptr);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            EXPECT_EQ(sqlite3_column_int64(stmt, 0), 1);
            out.salt = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            out.verifier = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            out.encrypted_data_key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
            // A second row would show here. The column pointers end with this step, so the texts
            // must have been taken before it.
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
            return out;
        });
        return r;
    }

    // Writes the row as other software would, with the raw connection.
    void write_row(const MasterKeyRow& r) {
        // The fixed id makes this replace whatever row is there, so it can also restore a row that
        // a test has damaged or deleted.
        db().with_connection([&](sqlite3* conn) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(conn,
                               "INSERT OR REPLACE INTO master_key (id, salt, verifier, encrypted_data_key) "
                               "VALUES (1, ?1, ?2, ?3)",
                               -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, r.salt.data(), static_cast<int>(r.salt.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, r.verifier.data(), static_cast<int>(r.verifier.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 3, r.encrypted_data_key.data(), static_cast<int>(r.encrypted_data_key.size()),
                              SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
        });
    }

    // Gives a copy of the key, or nullopt when locked, so one comparison covers both the key and
    // the lock state. It asks the state directly and runs no gated command; the damaged row test
    // relies on this, as it expects the key to be still held while the row is bad.
    std::optional<DataKey> held_key() {
        auto key = state->require_unlocked();
        if (!key) return std::nullopt;
        return *key;
    }

    // Closes and reopens the store, as a new run of the program would.
    void restart() {
        // The old state goes before the file is opened again, so nothing held in memory can carry
        // over to the new one.
        state.reset();
        auto opened = Database::open(dir.file("kinloom.db"));
        ASSERT_TRUE(opened.has_value());
        state = std::make_unique<AppState>(std::move(*opened));
    }
};

// One user's story through the bridge; each step names the reply it expects
// and the lock state after it.
TEST_F(VaultCommands, FollowsTheLifecycleThroughTheBridge) {
    struct Step {
        std::string_view command;
        std::string args;
        std::string reply;  // JSON text on success, error text otherwise
        bool ok;
        bool unlocked_after;
    };
    // Each step starts from the state the one before it left, so the order cannot be changed
    // freely. Setup works while no password is set or while unlocked, but is refused once a row
    // exists and the vault is locked. A wrong password given while unlocked fails and leaves the
    // vault unlocked, and locking twice is not an error.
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
        // Error text travels as a JSON string, so the expected text is dumped to get the same
        // quotes and escapes. A success reply is compared as it stands.
        EXPECT_EQ(reply.json, s.ok ? s.reply : json(s.reply).dump());
        EXPECT_EQ(state->is_unlocked(), s.unlocked_after);
    }
}

TEST_F(VaultCommands, SetupWritesARowThatOtherSoftwareCanOpen) {
    const std::string password = "correct horse 电池 staple";
    ok("setup_master_password", password_args(password));
    const MasterKeyRow r = row();

    // 16 bytes in padded Base64 take 24 symbols, the last two of them padding.
    EXPECT_EQ(r.salt.size(), 24u);
    EXPECT_TRUE(r.salt.ends_with("==")) << r.salt;
    EXPECT_EQ(r.verifier.size(), 97u);
    EXPECT_TRUE(r.verifier.starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << r.verifier;
    // The wrapped text is 12 bytes of nonce, 44 of ciphertext and 16 of tag. These 72 bytes divide
    // evenly by three, so they take 96 symbols and no padding.
    EXPECT_EQ(r.encrypted_data_key.size(), 96u);
    EXPECT_EQ(r.encrypted_data_key.find('='), std::string::npos);

    EXPECT_EQ(argon2id_verify(r.verifier.c_str(), password.data(), password.size()), ARGON2_OK);
    const auto salt = ref::unbase64(r.salt);
    ASSERT_EQ(salt.size(), 16u);
    // The verifier's salt is drawn apart from the wrapping key's.
    EXPECT_EQ(r.verifier.find(r.salt.substr(0, 22)), std::string::npos);
    const auto wrapping = ref::argon2id_vault(password, salt);
    const auto plain = ref::unwrap(r.encrypted_data_key, wrapping);
    // What is wrapped is the data key as Base64 text, 44 symbols for 32 bytes, so it has to be
    // decoded once more.
    ASSERT_EQ(plain.size(), 44u);
    const auto key = ref::unbase64(std::string(plain.begin(), plain.end()));
    ASSERT_EQ(key.size(), 32u);

    auto held = held_key();
    ASSERT_TRUE(held);
    // The key recovered from the row by the reference code must be the one the program holds in
    // memory.
    EXPECT_TRUE(std::equal(key.begin(), key.end(), held->bytes().begin()));
}

TEST_F(VaultCommands, UnlocksARowWrittenByOtherSoftware) {
    const std::string password = "他人的密码";
    const auto salt = ref::bytes("0123456789ABCDEF");
    std::array<std::uint8_t, 32> key;
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(200 - i);
    const std::array<std::uint8_t, 12> nonce{1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144};
    const auto wrapping = ref::argon2id_vault(password, salt);
    // The two salts differ on purpose: the one in the salt column derives the wrapping key, while
    // the verifier carries its own inside its text.
    write_row({ref::base64(salt), ref::verifier(password, ref::bytes("another salt 16b")),
               ref::wrap(ref::bytes(ref::base64(key)), wrapping, nonce)});

    // The trailing space makes this a wrong password, so the input must not be trimmed.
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
    restart();
    EXPECT_EQ(ok("is_unlocked"), false);
    EXPECT_EQ(ok("check_has_master_password"), true);
    // After a restart the gated dashboard is refused, while the settings below can be read without
    // unlocking.
    EXPECT_EQ(err("get_dashboard"), "应用已锁定");
    EXPECT_TRUE(ok("get_settings").is_object());
    ok("unlock", password_args("first"));
    // The key was lost from memory with the old state, so an equal one can only have come from the
    // row.
    EXPECT_EQ(held_key(), key);
}

TEST_F(VaultCommands, TheEmptyPasswordIsAPassword) {
    ok("setup_master_password", password_args(""));
    ok("lock");
    // A space must not be taken for the empty password.
    EXPECT_EQ(err("unlock", password_args(" ")), "主密码错误");
    EXPECT_EQ(err("unlock", password_args("x")), "主密码错误");
    ok("unlock", password_args(""));
    EXPECT_TRUE(state->is_unlocked());
}

TEST_F(VaultCommands, ADeletedRowMeansNoPassword) {
    ok("setup_master_password", password_args("first"));
    ok("lock");
    exec("DELETE FROM master_key");
    EXPECT_EQ(ok("check_has_master_password"), false);
    // Without a row the answer is that no password is set, even for the one that used to work.
    EXPECT_EQ(err("unlock", password_args("first")), "主密码未设置");
    // With no password set, a new one can be chosen while locked.
    ok("setup_master_password", password_args("fresh"));
    EXPECT_TRUE(state->is_unlocked());
}

// Another copy of the program wipes the notebook or sets a new password
// while this one is unlocked: the next gated command finds the row it
// unlocked against gone or changed, and locks.
TEST_F(VaultCommands, AVaultRowChangedByOthersLocksAtTheNextGatedCommand) {
    // The second change writes the row again with equal contents, so what must count is the
    // contents and not that a write took place.
    const std::string changes[] = {
        "DELETE FROM master_key",
        "UPDATE master_key SET verifier = verifier || ''",  // unchanged: stays unlocked
        "UPDATE master_key SET encrypted_data_key = 'AAAA'",
        "UPDATE master_key SET salt = 'AAAAAAAAAAAAAAAAAAAAAA=='",
    };
    for (const std::string& change : changes) {
        SCOPED_TRACE(change);
        // A pass can end locked with a changed row still in place, and setup would then be
        // refused. Removing the row first lets every pass set up afresh.
        exec("DELETE FROM master_key");
        ok("setup_master_password", password_args("first"));
        ok("lock");
        ok("unlock", password_args("first"));
        EXPECT_EQ(ok("get_contacts"), json::array());
        exec(change);
        // The harmless change is recognised by its SQL text, so a new entry that contains the same
        // piece would be expected to stay unlocked.
        const bool same = change.find("|| ''") != std::string::npos;
        if (same) {
            EXPECT_EQ(ok("get_contacts"), json::array());
            EXPECT_TRUE(state->is_unlocked());
        } else {
            EXPECT_EQ(err("create_contact", R"({"req":{"name":"甲"}})"), "应用已锁定");
            EXPECT_FALSE(state->is_unlocked());
            // The lock must come before the write, so the refused command leaves no contact
            // behind.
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
    // The two replies show the order of the checks. A salt or verifier that cannot be read fails
    // with either password, because it is found before the password is tested. A bad wrapped key
    // shows only after the right password. The fourth salt is well formed but is not the row's
    // own: the verifier still accepts the right password, yet the wrapping key derived from it
    // cannot open the data key. The two cases with BLOB values show that the columns must hold
    // text, even where the bytes are unchanged.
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
            // Every case damages a fresh copy of the good row, so no damage adds up from one case
            // to the next.
            write_row(good);
            exec(c.sql);
            // The lock state is set directly, because going through the unlock command would fail
            // on the damaged row.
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
            // A failed unlock must neither drop a held key nor bring one in.
            EXPECT_EQ(held_key(), unlocked ? key : std::nullopt);
        }
    }
}

TEST_F(VaultCommands, ASetupThatCannotWriteTheRowChangesNothing) {
    ok("setup_master_password", password_args("first"));
    const auto key = held_key();
    // With the table gone, reading the row fails as well as writing it.
    exec("DROP TABLE master_key");
    EXPECT_EQ(err("setup_master_password", password_args("second")), "数据库错误: no such table: master_key");
    // The first key is still held, so a new one may take its place only after its row has been
    // stored.
    EXPECT_EQ(held_key(), key);
    ok("lock");
    EXPECT_EQ(err("setup_master_password", password_args("second")), "数据库错误: no such table: master_key");
    // A failed read is reported as an error and not as false, which would look as if no password
    // had been set.
    EXPECT_EQ(err("check_has_master_password"), "数据库错误: no such table: master_key");
    EXPECT_FALSE(state->is_unlocked());
}

// Unlike a password change, which keeps the data key and wraps it anew, a second setup draws a new
// data key.
TEST_F(VaultCommands, ASecondSetupReplacesTheRowAndTheDataKey) {
    ok("setup_master_password", password_args("first"));
    const MasterKeyRow before = row();
    const auto key_before = held_key();
    ok("setup_master_password", password_args("second"));
    const MasterKeyRow after = row();
    EXPECT_NE(after.salt, before.salt);
    EXPECT_NE(after.verifier, before.verifier);
    EXPECT_NE(after.encrypted_data_key, before.encrypted_data_key);
    EXPECT_NE(held_key(), key_before);
    // The new row takes the place of the old one, so the table never holds two.
    EXPECT_EQ(count("master_key"), 1);
}

}  // namespace
}  // namespace kinloom::testing
