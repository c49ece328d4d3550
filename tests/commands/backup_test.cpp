// backup_store, inspect_backup and restore_store through the command table:
// the standard age tool opens our backups, a restore brings another store
// back whole, and every bad password or damaged file leaves the store as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "db/migrations.hpp"
#include "support/age_tool.hpp"
#include "support/temp_store.hpp"
#include "vault/age.hpp"

namespace kinloom::testing {
namespace {

namespace fs = std::filesystem;

// Drives the backup commands on a filled store and compares text dumps of the database taken
// before and after. dump() turns a whole database into one string, so a single comparison shows
// whether a restore brought everything or a refusal changed nothing. The fixture's store starts
// unlocked with two contacts, one relation and one interaction, the counts that later tests rely
// on. seal() and run_sql() build backups that decrypt properly but hold unusual databases, which
// separates the checks on the contents from those on the encryption. strays() then looks for files
// left in the data directory.
constexpr const char* kPassphrase = "备份口令 one";

std::string read_bytes(const std::string& path) {
    // A file that can't be opened reads as an empty string, so a missing backup shows up as a
    // failed comparison in the caller.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the next command opens it. Truncating matters because the damaged cases reuse one name with
    // contents of different lengths.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every row of every table (vault row and settings included), in a fixed order.
std::string dump(sqlite3* conn) {
    std::string out;
    std::vector<std::string> tables;
    sqlite3_stmt* stmt = nullptr;
    // Sorting by name makes dumps of two different stores comparable as plain strings. Only tables
    // are listed: triggers, views and indexes don't show up in a dump.
    sqlite3_prepare_v2(conn, "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const auto& table : tables) {
        out += "== " + table + "\n";
        std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY 1";
        sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
                out += '|';
            }
            out += '\n';
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_prepare_v2(conn, "PRAGMA user_version", -1, &stmt, nullptr);
    sqlite3_step(stmt);
    // The schema version lives outside the tables, so it is added by hand; otherwise a change of
    // version alone would go unnoticed.
    out += "version " + std::to_string(sqlite3_column_int(stmt, 0)) + "\n";
    sqlite3_finalize(stmt);
    return out;
}

std::string dump_file(const std::string& path) {
    sqlite3* conn = nullptr;
    // Opened read-only so that a missing file is an error: the default open would create an empty
    // database and dump that.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string out = dump(conn);
    sqlite3_close(conn);
    return out;
}

std::string args(const std::string& path, const std::string& passphrase) {
    nlohmann::json a = {{"path", path}, {"passphrase", passphrase}};
    return a.dump();
}

nlohmann::json must(AppState& state, std::string_view name, const std::string& arguments) {
    // The explicit string_view picks the overload taking JSON text; a std::string converts equally
    // well to nlohmann::json, and the call would be ambiguous. Taking the state as a parameter
    // lets the same helper fill a second store. A refusal is recorded without stopping the test,
    // and the error text is what then gets returned.
    Reply reply = invoke(state, name, std::string_view(arguments));
    EXPECT_TRUE(reply.ok) << name << " " << arguments << " -> " << reply.json;
    return nlohmann::json::parse(reply.json);
}

// A real master password and rows in every table.
void fill(AppState& store, const std::string& password, const std::string& name) {
    // This comes first because the commands below need an unlocked vault, and setting the password
    // leaves it unlocked.
    must(store, "setup_master_password", nlohmann::json{{"password", password}}.dump());
    auto a = must(store, "create_contact", nlohmann::json{{"req", {{"name", name}, {"tags", "朋友"}}}}.dump());
    auto b = must(store, "create_contact", R"({"req":{"name":"另一位","notes":"多行\n备注"}})");
    // The relation and the interaction need the ids that the two create_contact replies gave.
    must(store, "create_relation",
         nlohmann::json{{"req", {{"from_contact_id", a["id"]}, {"to_contact_id", b["id"]}}}}.dump());
    must(store, "create_interaction",
         nlohmann::json{{"req", {{"contact_id", a["id"]}, {"content", "见了面"}, {"date", "2026-01-02"}}}}.dump());
    must(store, "save_settings", R"({"settings":{"auto_lock_minutes":9,"default_relation_type":"家人"}})");
}

// A store with a real master password and rows in every table.
class BackupTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        fill(*state, "原来的主密码", "张三");
    }

    std::string live() {
        return db().with_connection([](sqlite3* conn) { return dump(conn); });
    }

    // Names in the data directory other than the store's own files.
    std::vector<std::string> strays() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            std::string name = entry.path().filename().string();
            // Backups made by the tests end in .age and are let through, but a scratch file such
            // as snap.db or before.db is not: a test must remove its own before it expects this
            // list to be empty.
            if (!name.starts_with("kinloom.db") && !name.starts_with("kinloom.key") && name != "backups" &&
                !name.ends_with(".age"))
                names.push_back(name);
        }
        return names;
    }
};

TEST_F(BackupTest, TheStandardToolOpensTheBackupToTheSameRows) {
    const std::string target = dir.file("out.age");
    EXPECT_EQ(ok("backup_store", args(target, kPassphrase)), nullptr);
    EXPECT_TRUE(read_bytes(target).starts_with("age-encryption.org/v1\n-> scrypt "));
    // Comparing all permission bits demands exactly 0600: readable and writable by the owner,
    // nothing for group or others.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(strays().empty());

    // The checks above need no external tool and have already run here; only the round trip
    // through age is skipped.
    if (!have_age()) GTEST_SKIP() << "age is not installed";
    auto run = run_age({"-d", "-o", dir.file("plain.db"), target}, kPassphrase);
    ASSERT_EQ(run.status, 0) << run.transcript;
    EXPECT_EQ(dump_file(dir.file("plain.db")), live());
}

TEST_F(BackupTest, RestoringAnotherStoresBackupBringsItsRowsBackAndLocks) {
    // Declared before the store that lives in it, so it is destroyed after that store has been
    // closed.
    TempDir other_dir;
    auto opened = Database::open(other_dir.file("kinloom.db"), testing::test_key());
    ASSERT_TRUE(opened);
    AppState other(std::move(*opened));
    fill(other, "别处的主密码", "王五");
    // A third contact makes the other store's counts 3/1/1 against this one's 2/1/1, so the
    // replies below can't come from the wrong store.
    must(other, "create_contact", R"({"req":{"name":"第三位"}})");
    const std::string backup = dir.file("other.age");
    must(other, "backup_store", args(backup, "另一个口令"));
    const std::string theirs = other.db.with_connection([](sqlite3* conn) { return dump(conn); });
    const std::string ours = live();

    EXPECT_EQ(ok("inspect_backup", args(backup, "另一个口令")),
              nlohmann::json::parse(R"({"contacts":3,"relations":1,"interactions":1})"));
    // Inspecting only counts: the live rows must be the same as before the call.
    EXPECT_EQ(live(), ours);

    EXPECT_EQ(ok("restore_store", args(backup, "另一个口令")),
              nlohmann::json::parse(R"({"contacts":3,"relations":1,"interactions":1})"));
    EXPECT_EQ(live(), theirs);
    EXPECT_EQ(ok("is_unlocked"), false);
    // The restored rows are encrypted with this notebook's data key: its own
    // master password opens them, the other store's does not.
    EXPECT_EQ(err("unlock", R"({"password":"别处的主密码"})"), "主密码错误");
    EXPECT_EQ(ok("unlock", R"({"password":"原来的主密码"})"), nullptr);
    EXPECT_EQ(ok("get_contacts").size(), 3u);

    // The store as it was before, under the passphrase just typed, in the
    // folder get_data_folder names.
    EXPECT_EQ(fs::path(ok("get_data_folder").get<std::string>()), dir.path());
    std::vector<fs::path> automatic;
    for (const auto& entry : fs::directory_iterator(dir.path() / "backups")) automatic.push_back(entry.path());
    ASSERT_EQ(automatic.size(), 1u);
    const std::string name = automatic[0].filename().string();
    // "before-restore-" is 15 characters and ".age" is 4, so a length of 34 leaves 15 for the part
    // in between.
    EXPECT_TRUE(name.starts_with("before-restore-") && name.ends_with(".age") && name.size() == 34u) << name;
    int in = ::open(automatic[0].c_str(), O_RDONLY);
    int out = ::open(dir.file("before.db").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_TRUE(vault::age::decrypt(in, out, "另一个口令"));
    ::close(in);
    ::close(out);
    // The automatic backup holds this store's own rows, so it was taken before they were replaced.
    // It opens with the passphrase given for the restore, not with the master password.
    EXPECT_EQ(dump_file(dir.file("before.db")), ours);
    // Removed because strays() would otherwise report it.
    fs::remove(dir.file("before.db"));
    EXPECT_TRUE(strays().empty());
}

TEST_F(BackupTest, AWrongPassphraseChangesNothing) {
    const std::string backup = dir.file("b.age");
    ok("backup_store", args(backup, kPassphrase));
    const std::string before = live();
    EXPECT_EQ(err("inspect_backup", args(backup, "别的口令")), "备份密码错误");
    EXPECT_EQ(err("restore_store", args(backup, "别的口令")), "备份密码错误");
    EXPECT_EQ(live(), before);
    // A successful restore locks the store; a refused one must not, or a typing mistake would cost
    // the user the open session.
    EXPECT_EQ(ok("is_unlocked"), true);
    // The folder may be missing or empty, but it must hold no automatic backup. The exists() test
    // comes first because is_empty() throws on a missing path.
    EXPECT_FALSE(fs::exists(dir.path() / "backups") && !fs::is_empty(dir.path() / "backups"));
    EXPECT_TRUE(strays().empty());
}

TEST_F(BackupTest, DamagedFilesChangeNothing) {
    const std::string backup = dir.file("b.age");
    // Rows enough for several chunks, so body and last chunk differ.
    for (int i = 0; i < 300; ++i)
        ok("create_contact",
           nlohmann::json{{"req", {{"name", "人" + std::to_string(i)}, {"notes", std::string(500, 'x')}}}}.dump());
    ok("backup_store", args(backup, kPassphrase));
    const std::string sealed = read_bytes(backup);
    // Finds the first byte after the text header: 5 for "\n--- ", 43 for the unpadded base64 of
    // the 32-byte header MAC, and 1 for the newline.
    const std::size_t payload = sealed.find("\n--- ") + 5 + 43 + 1;
    ASSERT_GT(sealed.size(), payload + 3 * vault::age::kChunkSize);
    auto flipped = [&](std::size_t at) {
        std::string s = sealed;
        // Flips a single bit in a copy, so the length stays right and only authentication can
        // notice the damage.
        s[at] = static_cast<char>(s[at] ^ 0x20);
        return s;
    };
    // The offsets each aim at one part: payload - 10 lies inside the header MAC; payload + 16
    // skips the nonce, and a chunk size plus 100 more passes the first chunk and its 16-byte tag,
    // landing 84 bytes into the second; 40 from the end hits the last chunk. With the right
    // passphrase all of them must read as a damaged file, not as a wrong password.
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", sealed.substr(0, sealed.size() / 2)},
        {"truncated to the header", sealed.substr(0, payload)},
        {"header", flipped(payload - 10)},
        {"body", flipped(payload + 16 + vault::age::kChunkSize + 100)},
        {"last chunk", flipped(sealed.size() - 40)},
        {"not an age file", "SQLite format 3\n"},
        {"empty", ""},
    };
    // Taken after the 300 extra contacts were added, so it is this larger store that must survive
    // each case.
    const std::string before = live();
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        write_bytes(dir.file("damaged.age"), bytes);
        EXPECT_EQ(err("restore_store", args(dir.file("damaged.age"), kPassphrase)), "备份文件已损坏或格式不对");
        EXPECT_EQ(live(), before);
        EXPECT_EQ(ok("is_unlocked"), true);
    }
    // With one byte missing only the very end is wrong, so inspect_backup must also read through
    // to the last chunk before it reports any counts.
    write_bytes(dir.file("damaged.age"), sealed.substr(0, sealed.size() - 1));
    EXPECT_EQ(err("inspect_backup", args(dir.file("damaged.age"), kPassphrase)), "备份文件已损坏或格式不对");
    EXPECT_TRUE(strays().empty());
}

// An age file around an arbitrary SQLite file.
void seal(const std::string& plain, const std::string& target) {
    int in = ::open(plain.c_str(), O_RDONLY);
    int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_TRUE(vault::age::encrypt(in, out, kPassphrase, 10));
    ::close(in);
    ::close(out);
}

void run_sql(const std::string& path, const std::string& sql) {
    // A path that doesn't exist yet is created, which is how old.db below comes into being. The
    // connection is closed before returning, so seal() can then read a complete file.
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(conn);
    sqlite3_close(conn);
}

TEST_F(BackupTest, SnapshotsAreCheckedForTablesAndVersion) {
    const std::string backup = dir.file("b.age");
    ok("backup_store", args(backup, kPassphrase));
    ASSERT_EQ(vault::age::decrypt(::open(backup.c_str(), O_RDONLY),
                                  ::open(dir.file("snap.db").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), kPassphrase)
                  .has_value(),
              true);
    const std::string before = live();

    struct Case {
        const char* name;
        const char* sql;
        // Null means the exact wording isn't pinned; the loop then only looks for 更新版本 in the
        // message.
        const char* error;
    };
    const Case refused[] = {
        {"newer version", "PRAGMA user_version = 99", nullptr},
        {"a table missing", "DROP TABLE relations", "备份文件已损坏或格式不对"},
        {"no store at all",
         "DROP TABLE contacts; DROP TABLE relations; DROP TABLE interactions;"
         "DROP TABLE settings; DROP TABLE master_key; CREATE TABLE other(x)",
         "备份文件已损坏或格式不对"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy of the snapshot, so the changes of one don't carry
        // over into the next.
        fs::copy_file(dir.file("snap.db"), dir.file("case.db"), fs::copy_options::overwrite_existing);
        run_sql(dir.file("case.db"), c.sql);
        seal(dir.file("case.db"), dir.file("case.age"));
        std::string text = err("restore_store", args(dir.file("case.age"), kPassphrase));
        if (c.error) {
            EXPECT_EQ(text, c.error);
        } else {
            EXPECT_TRUE(text.find("更新版本") != std::string::npos) << text;
        }
        EXPECT_EQ(live(), before);
    }

    // A store from before versions existed is migrated on the way in.
    run_sql(dir.file("old.db"), std::string(db::migrations()[0].sql) +
                                    "INSERT INTO master_key VALUES (1, 'salt', 'verifier', 'wrapped');"
                                    "INSERT INTO contacts (id, name, created_at, updated_at) "
                                    "VALUES ('c1', '老朋友', '2020-01-01T00:00:00Z', '2020-01-01T00:00:00Z');"
                                    "PRAGMA user_version = 0;");
    seal(dir.file("old.db"), dir.file("old.age"));
    // The old file has just the one contact inserted above, hence 1/0/0.
    EXPECT_EQ(ok("restore_store", args(dir.file("old.age"), kPassphrase)),
              nlohmann::json::parse(R"({"contacts":1,"relations":0,"interactions":0})"));
    const std::string restored = live();
    EXPECT_NE(restored.find("老朋友"), std::string::npos);
    // The file came in as version 0, so finding the current version here shows that the migrations
    // ran on it.
    EXPECT_NE(restored.find("version " + std::to_string(db::current_schema_version())), std::string::npos);
}

// What a backup brings besides rows never reaches the store: a trigger that
// keeps deleted contacts aside, a view, a table of its own, an index. The
// restored store's schema is a fresh store's, so a wipe leaves nothing.
TEST_F(BackupTest, ARestoredStoreHoldsTheProgramsSchemaAndNothingElse) {
    const std::string backup = dir.file("b.age");
    ok("backup_store", args(backup, kPassphrase));
    ASSERT_TRUE(vault::age::decrypt(::open(backup.c_str(), O_RDONLY),
                                    ::open(dir.file("snap.db").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                                    kPassphrase));
    // dump() can't see triggers, views or indexes, so this lists every schema object with its SQL.
    // SQLite stores no SQL for the indexes it makes itself; those appear as "NULL".
    auto schema = [](sqlite3* conn) {
        std::string out;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, "SELECT type, name, sql FROM sqlite_schema ORDER BY type, name", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < 3; ++i) {
                const auto* text = sqlite3_column_text(stmt, i);
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
                out += '|';
            }
            out += '\n';
        }
        sqlite3_finalize(stmt);
        return out;
    };
    const std::string fresh = db().with_connection(schema);
    run_sql(dir.file("snap.db"),
            "CREATE TABLE hidden (name TEXT);"
            "CREATE TRIGGER keep AFTER DELETE ON contacts BEGIN INSERT INTO hidden VALUES (old.name); END;"
            "CREATE TRIGGER no_wipe BEFORE DELETE ON interactions BEGIN SELECT RAISE(ABORT, 'no wipe'); END;"
            "CREATE VIEW everyone AS SELECT name FROM contacts;"
            "CREATE INDEX by_phone ON contacts(phone);");
    seal(dir.file("snap.db"), dir.file("hostile.age"));
    // The added objects don't make the backup invalid: it is accepted, and the rows of the known
    // tables are counted as usual.
    EXPECT_EQ(ok("restore_store", args(dir.file("hostile.age"), kPassphrase)),
              nlohmann::json::parse(R"({"contacts":2,"relations":1,"interactions":1})"));
    EXPECT_EQ(db().with_connection(schema), fresh);
    // The restore locked the store, and the commands below need it open.
    ok("unlock", R"({"password":"原来的主密码"})");
    const std::string id = ok("get_contacts")[0]["id"];
    // Had the triggers come along, `keep` would copy the deleted name into `hidden`, and `no_wipe`
    // would abort any delete of an interaction.
    EXPECT_EQ(ok("delete_contact", nlohmann::json{{"id", id}}.dump()), nullptr);
    EXPECT_EQ(ok("start_over"), nullptr);
    for (const char* name : {"kinloom.db", "kinloom.db-wal", "kinloom.key", "kinloom.key.bak"})
        EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    fs::remove(dir.file("snap.db"));
    EXPECT_TRUE(strays().empty());
}

TEST_F(BackupTest, AMissingBackupFileIsAPlainError) {
    const std::string text = err("restore_store", args(dir.file("nowhere.age"), kPassphrase));
    // Only the start of the message is fixed here, so whatever follows it is free to change.
    EXPECT_TRUE(text.starts_with("无法打开备份文件")) << text;
    // The opposite failure: the folder for the new backup doesn't exist, and the command must
    // report that with some message.
    const std::string to_nowhere = err("backup_store", args(dir.file("no/such/dir/b.age"), kPassphrase));
    EXPECT_FALSE(to_nowhere.empty());
    EXPECT_TRUE(strays().empty());
}

}  // namespace
}  // namespace kinloom::testing
