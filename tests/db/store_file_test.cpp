// The store file on disk: private modes, secure deletion, and another
// program's SQLite file refused before anything is written to it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "db/migrations.hpp"
#include "db/pair_tokenizer.hpp"
#include "db/store_owner.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type, so a
// regular file's 0100600 compares as 0600. When stat fails, the zeroed struct gives mode 0 after
// the failure is recorded.
unsigned mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs on the store's own connection, because secure_delete is a setting of the connection: a
// second one would report its own default.
std::int64_t number(Database& db, const char* sql) {
    return db.with_connection([&](sqlite3* conn) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr);
        sqlite3_step(stmt);
        std::int64_t out = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return out;
    });
}

// A SQLite file as another program leaves it: one file, no journal beside it.
void make_foreign(const std::string& path, const std::string& sql) {
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
    // Our own steps need the contents' pairs tokenizer, as the program's connections have.
    db::add_pair_tokenizer(conn);
    // sqlite3_exec runs each statement in the string, so one case can hold several, separated by
    // semicolons. No key is given, so the file is plain SQLite.
    ASSERT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(conn);
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the tests that open their own
// files sit under StoreFileOpenTest.
class StoreFileTest : public StoreTest {};

TEST_F(StoreFileTest, ANewStoreAndItsLogAreTheOwnersOnly) {
    unlock_directly();
    // A write while the store is open, so that the log and its index exist for the mode check.
    ok("create_contact", R"({"req":{"name":"甲"}})");
    const std::string path = dir.file("kinloom.db");
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) EXPECT_EQ(mode_of(file), 0600u) << file;
}

// The exact value matters: 1 zeroes deleted content, while 2 is SQLite's fast mode, which can
// leave old text in free pages.
TEST_F(StoreFileTest, DeletedTextIsOverwritten) { EXPECT_EQ(number(db(), "PRAGMA secure_delete"), 1); }

TEST_F(StoreFileTest, AStoreIsMarkedAsKinloomsOwn) {
    EXPECT_EQ(number(db(), "PRAGMA application_id"), db::kApplicationId);
}

TEST(StoreFileOpenTest, AnExistingStoreOpenToOthersIsTightened) {
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    ASSERT_TRUE(Database::open(path, testing::test_key()));
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
        // Append mode creates a missing file and leaves an existing one's content alone. SQLite
        // can remove the log and index on a clean close, and chmod needs them there.
        std::ofstream(file, std::ios::app).flush();
        ::chmod(file.c_str(), 0666);
    }
    auto opened = Database::open(path, testing::test_key());
    ASSERT_TRUE(opened) << opened.error().message();
    for (const std::string& file : {path, path + "-wal", path + "-shm"}) EXPECT_EQ(mode_of(file), 0600u) << file;
}

TEST(StoreFileOpenTest, AnotherProgramsFileIsRefusedAndLeftByteForByte) {
    // The extra statement is joined straight onto the first migration's SQL, which therefore has
    // to end with a semicolon.
    const std::string cases[] = {
        // Its own contacts table.
        "CREATE TABLE contacts (id TEXT, nickname TEXT)",
        // Kinloom's layout less a column, the rest its own.
        "CREATE TABLE contacts (id TEXT PRIMARY KEY, name TEXT NOT NULL); CREATE TABLE notes (body TEXT)",
        // Kinloom's layout plus a table of its own.
        std::string(db::migrations()[0].sql) + "CREATE TABLE extra (x)",
        // Another program's mark on an empty file.
        "PRAGMA application_id = 42",
        // Another program's mark on Kinloom's layout.
        std::string(db::migrations()[0].sql) + "PRAGMA application_id = 42",
    };
    for (const std::string& sql : cases) {
        TempDir dir;
        const std::string path = dir.file("other.db");
        make_foreign(path, sql);
        const std::string before = read_bytes(path);
        auto opened = Database::open(path, testing::test_key());
        ASSERT_FALSE(opened) << sql;
        EXPECT_EQ(opened.error().message(), "不是 Kinloom 的数据文件") << sql;
        EXPECT_EQ(opened.error().diagnostic(), "不是 Kinloom 的数据文件") << sql;
        EXPECT_EQ(read_bytes(path), before) << sql;
        // Comparing the main file alone would miss pages written to a log beside it.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << sql;
    }
}

// Kinloom's mark is no excuse: the layout must be exactly the program's.
TEST(StoreFileOpenTest, AMarkedStoreWithTablesOrColumnsOfItsOwnIsRefused) {
    // Running all migrations in order and setting the current version leaves no step pending, so
    // the one appended statement is what makes the layout differ.
    std::string full;
    for (const auto& step : db::migrations()) full += step.sql;
    full += "PRAGMA user_version = " + std::to_string(db::current_schema_version()) + ";";
    for (const char* sql : {"ALTER TABLE contacts ADD COLUMN extra TEXT", "CREATE TABLE extra (x)",
                            "ALTER TABLE settings DROP COLUMN default_relation_type"}) {
        TempDir dir;
        const std::string path = dir.file("kinloom.db");
        make_foreign(path, full + sql);
        const std::string before = read_bytes(path);
        auto opened = Database::open(path);
        ASSERT_FALSE(opened) << sql;
        EXPECT_EQ(opened.error().message(), "不是 Kinloom 的数据文件") << sql;
        EXPECT_EQ(read_bytes(path), before) << sql;
    }
}

TEST(StoreFileOpenTest, AnUnmarkedStoreOfKinloomsLayoutOpensAndIsMarked) {
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    // The row goes in before the store is opened, so the count of 1 below shows that marking the
    // file kept its contents.
    make_foreign(path, std::string(db::migrations()[0].sql) +
                           "INSERT INTO contacts (id, name, created_at, updated_at) VALUES ('c', '甲', 't', 't')");
    auto opened = Database::open(path, testing::test_key());
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(number(*opened, "PRAGMA application_id"), db::kApplicationId);
    EXPECT_EQ(number(*opened, "SELECT COUNT(*) FROM contacts"), 1);
}

TEST(StoreFileOpenTest, AnEmptySqliteFileBecomesAStore) {
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    // This file has neither tables nor a mark. The equally empty file with application_id 42 is
    // refused above, so it is the foreign mark that decides, not the emptiness.
    make_foreign(path, "PRAGMA user_version = 0");
    auto opened = Database::open(path, testing::test_key());
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_EQ(number(*opened, "PRAGMA application_id"), db::kApplicationId);
}

}  // namespace
}  // namespace kinloom::testing
