// The store encrypted at rest: what its files show without the key, the key
// file as other software reads it, and a store from before encryption.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "db/encrypt_store.hpp"
#include "db/key_file.hpp"
#include "db/migrations.hpp"
#include "support/temp_store.hpp"
#include "vault/age.hpp"
#include "vault/reference.hpp"

namespace kinloom::testing {
namespace {

namespace fs = std::filesystem;
namespace ref = reference;
using nlohmann::json;

constexpr const char* kPassword = "主密码-encryption";
constexpr const char* kName = "独一无二的名字";
constexpr const char* kNotes = "只在笔记本里的备注文字";

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// The data key, unwrapped from the key file with the reference implementation.
std::vector<std::uint8_t> key_of(const std::string& store, const std::string& password) {
    auto file = json::parse(read_bytes(db::key_file_path(store)));
    const auto salt = ref::unbase64(file["salt"].get<std::string>());
    const auto plain = ref::unwrap(file["encrypted_data_key"].get<std::string>(), ref::argon2id_vault(password, salt));
    return ref::unbase64(std::string(plain.begin(), plain.end()));
}

// Rows read by the tests' stock SQLCipher 4 given the raw key, one JSON reply per statement.
std::vector<json> read_with_stock_sqlcipher(const std::string& store, const std::string& hex_key,
                                            const std::vector<std::string>& statements) {
    TempDir scratch;
    const std::string requests = scratch.file("requests");
    {
        std::ofstream out(requests);
        for (const auto& sql : statements) out << json{{"sql", sql}}.dump() << "\n";
    }
    const std::string command = std::string(KINLOOM_STORE_READER) + " '" + store + "' " + hex_key + " < " + requests;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::vector<json> replies;
    char line[1 << 16];
    while (pipe && std::fgets(line, sizeof line, pipe)) replies.push_back(json::parse(line));
    if (pipe) ::pclose(pipe);
    return replies;
}

// A notebook set up through the commands, with a contact and an interaction.
class EncryptionTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }

    void start() {
        state.reset();
        auto opened = Database::open(store());
        ASSERT_TRUE(opened) << opened.error().diagnostic();
        state = std::make_unique<AppState>(std::move(*opened));
    }

    std::string store() const { return dir.file("kinloom.db"); }

    Reply call(std::string_view name, const json& args = json::object()) {
        return invoke(*state, name, std::string_view(args.dump()));
    }
    json ok(std::string_view name, const json& args = json::object()) {
        Reply reply = call(name, args);
        EXPECT_TRUE(reply.ok) << name << " " << args.dump() << " -> " << reply.json;
        return json::parse(reply.json);
    }
    std::string err(std::string_view name, const json& args = json::object()) {
        Reply reply = call(name, args);
        EXPECT_FALSE(reply.ok) << name << " -> " << reply.json;
        return json::parse(reply.json).get<std::string>();
    }

    void fill() {
        ok("setup_master_password", {{"password", kPassword}});
        const std::string id = ok("create_contact", {{"req", {{"name", kName}, {"notes", kNotes}}}})["id"];
        ok("create_interaction", {{"req", {{"contact_id", id}, {"content", kNotes}, {"date", "2026-05-01"}}}});
    }

    TempDir dir;
    std::unique_ptr<AppState> state;
};

TEST_F(EncryptionTest, NoNameReachesTheStoreFilesAndNoneIsReadableAsSqlite) {
    fill();
    auto none_readable = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            const std::string bytes = read_bytes(store() + suffix);
            EXPECT_EQ(bytes.find(kName), std::string::npos) << suffix;
            EXPECT_EQ(bytes.find(kNotes), std::string::npos) << suffix;
            EXPECT_EQ(bytes.find("SQLite format 3"), std::string::npos) << suffix;
        }
    };
    none_readable("open");
    state.reset();
    none_readable("closed");
    EXPECT_TRUE(read_bytes(store()).size() % 4096 == 0);

    // Without the key the standard library sees no database.
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open_v2(store().c_str(), &conn, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(conn, "SELECT COUNT(*) FROM sqlite_schema", nullptr, nullptr, nullptr), SQLITE_NOTADB);
    sqlite3_close(conn);

    start();
    EXPECT_EQ(ok("check_has_master_password"), true);
    ok("unlock", {{"password", kPassword}});
    EXPECT_EQ(ok("get_contacts")[0]["name"], kName);
}

// The key file's values as another implementation reads them, and the store
// as a stock SQLCipher 4 reads it with the key they unwrap to.
TEST_F(EncryptionTest, TheKeyFileOpensWithOtherSoftwareAndSoDoesTheStore) {
    fill();
    const std::string text = read_bytes(dir.file("kinloom.key"));
    EXPECT_EQ(read_bytes(dir.file("kinloom.key.bak")), text);
    for (const char* name : {"kinloom.key", "kinloom.key.bak"}) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.file(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    const json file = json::parse(text);
    EXPECT_TRUE(text.starts_with(R"({"version": 1, "cipher": "sqlcipher4", "salt": ")")) << text;
    EXPECT_EQ(file.size(), 5u);
    EXPECT_EQ(ref::unbase64(file["salt"].get<std::string>()).size(), 16u);
    const std::string verifier = file["verifier"];
    EXPECT_EQ(argon2id_verify(verifier.c_str(), kPassword, std::strlen(kPassword)), ARGON2_OK);
    const auto key = key_of(store(), kPassword);
    ASSERT_EQ(key.size(), 32u);
    EXPECT_TRUE(std::equal(key.begin(), key.end(), state->require_unlocked()->bytes().begin()));

    const json contacts = ok("get_contacts");
    state.reset();
    auto replies = read_with_stock_sqlcipher(
        store(), hex(key),
        {"PRAGMA cipher_version", "PRAGMA cipher_page_size", "PRAGMA kdf_iter", "PRAGMA integrity_check",
         "SELECT id, name, notes FROM contacts", "SELECT content FROM interactions", "SELECT COUNT(*) FROM master_key",
         "PRAGMA user_version"});
    ASSERT_EQ(replies.size(), 8u);
    EXPECT_TRUE(replies[0]["rows"][0][0].get<std::string>().starts_with("4.")) << replies[0];
    EXPECT_EQ(replies[1]["rows"][0][0], "4096");
    EXPECT_EQ(replies[2]["rows"][0][0], "256000");  // SQLCipher 4's defaults, unchanged
    EXPECT_EQ(replies[3]["rows"], json::parse(R"([["ok"]])"));
    EXPECT_EQ(replies[4]["rows"], json::array({json::array({contacts[0]["id"], kName, kNotes})}));
    EXPECT_EQ(replies[5]["rows"], json::array({json::array({kNotes})}));
    // The vault is in the key file only.
    EXPECT_EQ(replies[6]["rows"][0][0], 0);
    EXPECT_EQ(replies[7]["rows"][0][0], db::current_schema_version());
}

// Either copy of the key file alone opens the notebook; with both damaged
// the vault is reported damaged and only starting over remains.
TEST_F(EncryptionTest, ADamagedOrMissingKeyFileFallsBackToItsCopy) {
    fill();
    const std::string good = read_bytes(dir.file("kinloom.key"));
    const std::string damaged = good.substr(0, good.size() / 2);
    struct Case {
        const char* name;
        std::optional<std::string> key;   // none: removed
        std::optional<std::string> copy;  // none: removed
        bool opens;
    };
    const Case cases[] = {
        {"key damaged", damaged, good, true},
        {"key missing", std::nullopt, good, true},
        {"key empty", std::string(), good, true},
        {"copy damaged", good, damaged, true},
        {"copy missing", good, std::nullopt, true},
        {"another version", std::string(good).replace(good.find("1"), 1, "2"), std::string("{}"), false},
        {"both damaged", damaged, std::string("not json"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto [file, bytes] : {std::pair{"kinloom.key", c.key}, std::pair{"kinloom.key.bak", c.copy}}) {
            if (bytes)
                write_bytes(dir.file(file), *bytes);
            else
                fs::remove(dir.file(file));
        }
        start();
        EXPECT_EQ(ok("check_has_master_password"), true);
        if (c.opens) {
            EXPECT_EQ(err("unlock", {{"password", "wrong"}}), "主密码错误");
            ok("unlock", {{"password", kPassword}});
            EXPECT_EQ(ok("get_contacts")[0]["name"], kName);
        } else {
            EXPECT_EQ(err("unlock", {{"password", kPassword}}), "主密码记录已损坏");
            EXPECT_EQ(err("setup_master_password", {{"password", "new"}}), "应用已锁定");
        }
        write_bytes(dir.file("kinloom.key"), good);
        write_bytes(dir.file("kinloom.key.bak"), good);
    }
    // The forgotten-password path from a damaged vault: a new, empty notebook.
    write_bytes(dir.file("kinloom.key"), damaged);
    write_bytes(dir.file("kinloom.key.bak"), damaged);
    start();
    EXPECT_EQ(ok("start_over"), nullptr);
    EXPECT_EQ(ok("check_has_master_password"), false);
    ok("setup_master_password", {{"password", "new"}});
    EXPECT_EQ(ok("get_contacts"), json::array());
}

// What a kill during a backup, a restore or a key file's write leaves is
// removed at the next start; the notebook itself is untouched.
TEST_F(EncryptionTest, TheNextStartSweepsWhatInterruptedWorkLeft) {
    fill();
    state.reset();
    const char* leftovers[] = {".kinloom-snapshot-a1b2c3",      ".kinloom-restore-x", ".kinloom-fresh-Qw3rty",
                               ".kinloom-fresh-Qw3rty-journal", "kinloom.key.new",    "kinloom.key.bak.new",
                               "kinloom.db.encrypting"};
    for (const char* name : leftovers) write_bytes(dir.file(name), std::string(4096, 'p'));
    start();
    for (const char* name : leftovers) EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    ok("unlock", {{"password", kPassword}});
    EXPECT_EQ(ok("get_contacts")[0]["name"], kName);
}

// A store from before encryption (its vault row inside, plain SQLite).
class PlainStoreTest : public EncryptionTest {
protected:
    void SetUp() override {
        start();
        fill();
        const json contacts = ok("get_contacts");
        const auto vault = state->db.get_master_key();
        ASSERT_TRUE(vault);
        state.reset();
        // The store as an earlier version left it: plain, the vault in its row.
        const std::string plain = dir.file("plain.db");
        const std::string key = hex(key_of(store(), kPassword));
        auto replies = read_with_stock_sqlcipher(
            store(), key,
            {"ATTACH DATABASE '" + plain + "' AS plain KEY ''", "SELECT sqlcipher_export('plain')",
             "PRAGMA plain.user_version = " + std::to_string(db::current_schema_version()),
             "PRAGMA plain.application_id = 1265527917", "PRAGMA plain.journal_mode = WAL",
             "INSERT INTO plain.master_key VALUES (1, '" + vault->salt + "', '" + vault->verifier + "', '" +
                 vault->encrypted_data_key + "')",
             "DETACH DATABASE plain"});
        for (const auto& reply : replies) ASSERT_TRUE(reply.contains("rows")) << reply;
        fs::rename(plain, store());
        fs::remove(dir.file("kinloom.key"));
        fs::remove(dir.file("kinloom.key.bak"));
        ASSERT_TRUE(read_bytes(store()).starts_with("SQLite format 3"));
        before = contacts;
        start();
    }
    json before;
};

TEST_F(PlainStoreTest, IsEncryptedAtTheFirstUnlockAfterAnAutomaticBackup) {
    EXPECT_EQ(ok("check_has_master_password"), true);
    // Until the unlock nothing changes, and a wrong password changes nothing.
    EXPECT_EQ(err("unlock", {{"password", "wrong"}}), "主密码错误");
    EXPECT_TRUE(read_bytes(store()).starts_with("SQLite format 3"));
    EXPECT_FALSE(fs::exists(dir.file("kinloom.key")));

    ok("unlock", {{"password", kPassword}});
    EXPECT_EQ(ok("get_contacts"), before);
    EXPECT_EQ(ok("take_read_notice"), "笔记本已加密保存");
    EXPECT_EQ(ok("take_read_notice"), nullptr);
    EXPECT_FALSE(read_bytes(store()).starts_with("SQLite format 3"));
    EXPECT_EQ(read_bytes(store()).find(kName), std::string::npos);
    EXPECT_TRUE(fs::exists(dir.file("kinloom.key")) && fs::exists(dir.file("kinloom.key.bak")));
    EXPECT_FALSE(fs::exists(store() + ".encrypting"));

    // The automatic backup opens with the master password to the plain store.
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(dir.path() / "backups")) backups.push_back(entry.path());
    ASSERT_EQ(backups.size(), 1u);
    const std::string name = backups[0].filename().string();
    EXPECT_TRUE(name.starts_with("before-encryption-") && name.ends_with(".age") && name.size() == 37u) << name;
    int in = ::open(backups[0].c_str(), O_RDONLY);
    int out = ::open(dir.file("restored.db").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_TRUE(vault::age::decrypt(in, out, kPassword));
    ::close(in);
    ::close(out);
    EXPECT_NE(read_bytes(dir.file("restored.db")).find(kName), std::string::npos);

    // The next start: no second backup, no notice, the same password.
    start();
    ok("unlock", {{"password", kPassword}});
    EXPECT_EQ(ok("take_read_notice"), nullptr);
    EXPECT_EQ(ok("get_contacts"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "backups"), fs::directory_iterator()), 1);
}

// A copy left by an encryption cut short opens as an empty store: it is
// removed at start and never taken for the notebook.
TEST_F(PlainStoreTest, ALeftoverEncryptingCopyIsRemovedAndNeverAdopted) {
    state.reset();
    write_bytes(store() + ".encrypting", std::string(8192, 'x'));
    write_bytes(store() + ".encrypting-journal", "y");
    start();
    EXPECT_FALSE(fs::exists(store() + ".encrypting"));
    EXPECT_FALSE(fs::exists(store() + ".encrypting-journal"));
    ok("unlock", {{"password", kPassword}});
    EXPECT_EQ(ok("get_contacts"), before);
}

// A kill after the key file was written and before the rename: the plain
// store beside a key file with the same values unlocks and is encrypted.
TEST_F(PlainStoreTest, AKeyFileBesideThePlainStoreStillUnlocks) {
    auto vault = db::read_plain_vault(store());
    ASSERT_TRUE(vault && *vault);
    ASSERT_TRUE(db::write_key_file(store(), **vault));
    start();
    ok("unlock", {{"password", kPassword}});
    EXPECT_EQ(ok("get_contacts"), before);
    EXPECT_FALSE(read_bytes(store()).starts_with("SQLite format 3"));
}

}  // namespace
}  // namespace kinloom::testing
