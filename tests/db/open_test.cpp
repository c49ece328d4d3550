#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// The SQL must yield a row whose first column is not NULL. The text is copied into out before the
// finalize, which frees the buffer SQLite returned; integers come back as text, so foreign_keys
// reads "1".
std::string pragma(Database& db, const char* sql) {
    return db.with_connection([&](sqlite3* conn) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr);
        sqlite3_step(stmt);
        std::string out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return out;
    });
}

class OpenTest : public StoreTest {};

TEST_F(OpenTest, NewStoreHasItsEmptyTablesWalAndForeignKeys) {
    EXPECT_EQ(pragma(db(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma(db(), "PRAGMA foreign_keys"), "1");
    // The sum of the groups below: 13 plain tables, 5 named interactions_fts and 4 named
    // interactions_pairs.
    EXPECT_EQ(pragma(db(), "SELECT COUNT(*) FROM sqlite_master WHERE type='table'"), "22");
    EXPECT_EQ(pragma(db(), "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'idx_%'"), "10");
    // The pinyin table, the contents' index and its four shadow tables.
    EXPECT_EQ(pragma(db(), "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name LIKE 'interactions_fts%'"),
              "5");
    // The pairs' index and its three (no sizes kept, no content).
    EXPECT_EQ(pragma(db(), "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name LIKE 'interactions_pairs%'"),
              "4");
    for (const char* table :
         {"master_key", "contacts", "relations", "interactions", "settings", "preferences", "contact_pinyin",
          "contact_dates", "contact_cadence", "tag_cadence", "graph_positions", "carddav_account", "carddav_cards"})
        EXPECT_EQ(count(table), 0) << table;
}

TEST_F(OpenTest, ReopeningKeepsEveryRow) {
    unlock_directly();
    ok("create_contact", R"({"req":{"name":"甲"}})");
    ok("save_settings", R"({"settings":{"auto_lock_minutes":9,"default_relation_type":"x"}})");
    state.reset();
    auto again = Database::open(dir.file("kinloom.db"), testing::test_key());
    ASSERT_TRUE(again);
    AppState reopened(std::move(*again));
    EXPECT_FALSE(reopened.is_unlocked());
    EXPECT_EQ(reopened.db.get_settings(), (AppSettings{9, "x"}));
    // get_contacts is called with a data key set, while the settings above were read with the
    // store still locked.
    reopened.set_data_key(DataKey(std::array<std::uint8_t, 32>{}));
    Reply contacts = invoke(reopened, "get_contacts", std::string_view("{}"));
    ASSERT_TRUE(contacts.ok) << contacts.json;
    EXPECT_EQ(nlohmann::json::parse(contacts.json).size(), 1u);
}

TEST_F(OpenTest, ChecksRejectSecondRows) {
    exec("INSERT INTO settings (id, auto_lock_minutes, default_relation_type) VALUES (1, 1, 'a')");
    db().with_connection([](sqlite3* conn) {
        EXPECT_NE(sqlite3_exec(conn, "INSERT INTO settings (id) VALUES (2)", nullptr, nullptr, nullptr), SQLITE_OK);
        // master_key has no row yet, so this refusal cannot come from a duplicate id.
        EXPECT_NE(sqlite3_exec(conn, "INSERT INTO master_key VALUES (2,'a','b','c')", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    });
}

TEST(OpenFailureTest, BadPathsFailWithTheDatabaseError) {
    TempDir dir;
    {
        // The inner scope closes the stream, so all 4096 bytes are in the file before it is opened
        // as a store.
        std::ofstream junk(dir.file("junk.db"));
        junk << std::string(4096, 'x');
    }
    std::filesystem::create_directory(dir.path() / "folder.db");
    for (const std::string& path : {dir.file("junk.db"), dir.file("folder.db"), dir.file("missing/kinloom.db")}) {
        auto opened = Database::open(path, testing::test_key());
        ASSERT_FALSE(opened) << path;
        EXPECT_EQ(opened.error().kind(), AppError::Kind::Database);
        EXPECT_TRUE(opened.error().message().starts_with("数据库错误: ")) << opened.error().message();
    }
}

}  // namespace
}  // namespace kinloom::testing
