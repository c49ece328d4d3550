// Schema versions: stores of every earlier version open and migrate keeping
// their rows; a store from a newer program is refused and left untouched.
#include "db/migrations.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "db/database.hpp"
#include "db/key_file.hpp"
#include "db/pair_tokenizer.hpp"
#include "db/search.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// Returns void because ASSERT_EQ needs that. A failure leaves only this helper, and the calling
// code carries on after it.
void run_sql(sqlite3* conn, const std::string& sql) {
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << message << "\n" << sql;
}

// Gives a result as text that tests can compare: each value is followed by a bar and each row by a
// newline. A single count of 2 reads "2|\n" and no rows at all gives an empty string.
std::string query(sqlite3* conn, const std::string& sql) {
    std::string out;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const auto* text = sqlite3_column_text(stmt, i);
            // SQLite returns a null pointer for a NULL value, which must not be appended as a C
            // string.
            out += text ? reinterpret_cast<const char*>(text) : "NULL";
            out += '|';
        }
        out += '\n';
    }
    sqlite3_finalize(stmt);
    return out;
}

// A store as a program at `version` left it (0: before versions existed),
// with a row in every table of the first version.
void make_store(const std::string& path, int version) {
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
    ASSERT_TRUE(db::add_pair_tokenizer(conn));
    run_sql(conn, "PRAGMA journal_mode=WAL");
    for (const auto& step : db::migrations()) {
        if (step.version > std::max(version, 1)) break;
        run_sql(conn, step.sql);
    }
    run_sql(conn,
            // The first version's columns, named: later steps may add more.
            "INSERT INTO master_key (id, salt, verifier, encrypted_data_key) VALUES (1,'salt','verifier','wrapped');"
            "INSERT INTO contacts (id, name, phone, email, company, position, tags, notes, avatar_color, created_at,"
            " updated_at) VALUES ('c1','张三','138','z@x.cn','公司','职位','朋友,同事','备注\n两行','#34c759',"
            "'2026-01-01T00:00:00Z','2026-01-02T00:00:00Z'), ('c2','李四','','','','','','','#007aff',"
            "'2026-01-01T00:00:01Z','2026-01-01T00:00:01Z');"
            "INSERT INTO relations (id, from_contact_id, to_contact_id, relation_type, label, notes, created_at)"
            " VALUES ('r1','c1','c2','同事','组长','','2026-01-03T00:00:00Z');"
            "INSERT INTO interactions (id, contact_id, interaction_type, content, date, created_at)"
            " VALUES ('i1','c1','电话','聊了聊','2026-01-04','2026-01-04T08:00:00Z');"
            "INSERT INTO settings (id, auto_lock_minutes, default_relation_type) VALUES (1, 9, '家人');");
    run_sql(conn, "PRAGMA user_version = " + std::to_string(version));
    sqlite3_close(conn);
}

// The columns each of the first tables has, as a SELECT list (the vault row
// aside: it leaves the store for the key file when the store is encrypted): a store's rows
// are compared after its migration by the columns it had before, so a step
// that adds a column keeps every old value and breaks no case.
using ColumnLists = std::map<std::string, std::string>;

ColumnLists columns_of_first_tables(sqlite3* conn) {
    ColumnLists lists;
    for (const char* table : {"contacts", "relations", "interactions", "settings"}) {
        std::string& list = lists[table];
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, ("SELECT name FROM pragma_table_info('" + std::string(table) + "')").c_str(), -1,
                           &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            if (!list.empty()) list += ", ";
            list += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    return lists;
}

std::string rows_of_first_tables(sqlite3* conn, const ColumnLists& columns) {
    const auto rows = [&](const char* table, const char* order) {
        return query(conn, "SELECT " + columns.at(table) + " FROM " + table + order);
    };
    return rows("contacts", " ORDER BY id") + rows("relations", "") + rows("interactions", "") + rows("settings", "");
}

std::string read_bytes(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that would otherwise translate line
    // ends.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MigrationsTest, StepsAreNumberedOneByOne) {
    int expected = 1;
    // Versions must run 1, 2, 3 without gaps or repeats: `make_store` stops at the first higher
    // number, and the parameterised test below counts through the range. After the loop, expected
    // is one past the last step.
    for (const auto& step : db::migrations()) EXPECT_EQ(step.version, expected++);
    EXPECT_EQ(db::current_schema_version(), expected - 1);
}

// One case per step: a store of the version before it opens, reaches the
// current version and keeps every row.
class EachStep : public ::testing::TestWithParam<int> {};

TEST_P(EachStep, AStoreOfThePreviousVersionMigratesKeepingEveryRow) {
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    make_store(path, GetParam() - 1);
    std::string before;
    ColumnLists columns;
    {
        sqlite3* conn = nullptr;
        sqlite3_open(path.c_str(), &conn);
        columns = columns_of_first_tables(conn);
        before = rows_of_first_tables(conn, columns);
        sqlite3_close(conn);
    }
    auto opened = Database::open(path, testing::test_key());
    ASSERT_TRUE(opened) << opened.error().message();
    opened->with_connection([&](sqlite3* conn) {
        EXPECT_EQ(query(conn, "PRAGMA user_version"), std::to_string(db::current_schema_version()) + "|\n");
        EXPECT_EQ(rows_of_first_tables(conn, columns), before);
        EXPECT_EQ(query(conn, "PRAGMA foreign_key_check"), "");
        EXPECT_EQ(query(conn, "PRAGMA integrity_check"), "ok|\n");
        EXPECT_EQ(query(conn, "SELECT COUNT(*) FROM master_key"), "0|\n");
    });
    // Encrypted on the way, its vault row moved to the key file.
    EXPECT_FALSE(read_bytes(path).starts_with("SQLite format 3"));
    EXPECT_FALSE(std::filesystem::exists(path + ".encrypting"));
    auto vault = db::read_key_file(path);
    ASSERT_TRUE(vault && *vault);
    EXPECT_EQ(**vault, (db::VaultRecord{"salt", "verifier", "wrapped"}));
}

// Range leaves out its end, hence the + 1; the cases run from 1 to the current version, and a new
// step gets its case without a change here.
INSTANTIATE_TEST_SUITE_P(Migrations, EachStep, ::testing::Range(1, db::current_schema_version() + 1));

TEST(MigrationsTest, GraphPositionsStepAddsATableThatRelationChangesEmpty) {
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    make_store(path, 5);
    auto opened = Database::open(path, testing::test_key());
    ASSERT_TRUE(opened) << opened.error().message();
    opened->with_connection([&](sqlite3* conn) {
        run_sql(conn, "INSERT INTO graph_positions VALUES ('c1', 1.5, -2), ('c2', 0, 0)");
        run_sql(conn, "UPDATE relations SET label = 'x'");
        EXPECT_EQ(query(conn, "SELECT COUNT(*) FROM graph_positions"), "2|\n");
        run_sql(conn, "INSERT INTO relations VALUES ('r2','c2','c1','朋友','','','2026-01-05T00:00:00Z')");
        EXPECT_EQ(query(conn, "SELECT COUNT(*) FROM graph_positions"), "0|\n");
        run_sql(conn, "INSERT INTO graph_positions VALUES ('c1', 1.5, -2)");
        run_sql(conn, "DELETE FROM contacts WHERE id = 'c1'");
        EXPECT_EQ(query(conn, "SELECT COUNT(*) FROM graph_positions"), "0|\n");
    });
}

TEST(MigrationsTest, ANewStoreStartsAtTheCurrentVersionAndReopeningChangesNothing) {
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    std::string schema;
    {
        auto opened = Database::open(path, testing::test_key());
        ASSERT_TRUE(opened);
        opened->with_connection([&](sqlite3* conn) {
            EXPECT_EQ(query(conn, "PRAGMA user_version"), std::to_string(db::current_schema_version()) + "|\n");
            schema = query(conn, "SELECT type, name, sql FROM sqlite_master ORDER BY name");
        });
    }
    auto again = Database::open(path, testing::test_key());
    ASSERT_TRUE(again);
    again->with_connection([&](sqlite3* conn) {
        EXPECT_EQ(query(conn, "SELECT type, name, sql FROM sqlite_master ORDER BY name"), schema);
    });
    // No write at all on a store already current: its log stays empty.
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 0u);
}

TEST(MigrationsTest, AStoreFromANewerProgramIsRefusedAndLeftByteForByte) {
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    make_store(path, db::current_schema_version() + 1);
    {
        // One file, no journal beside it, so its bytes are the whole store.
        sqlite3* conn = nullptr;
        sqlite3_open(path.c_str(), &conn);
        run_sql(conn, "PRAGMA journal_mode=DELETE");
        sqlite3_close(conn);
    }
    const std::string before = read_bytes(path);
    auto opened = Database::open(path, testing::test_key());
    ASSERT_FALSE(opened);
    const std::string newer = std::to_string(db::current_schema_version() + 1);
    const std::string ours = std::to_string(db::current_schema_version());
    EXPECT_EQ(opened.error().diagnostic(),
              "数据文件的版本为 " + newer + "，本程序只支持到版本 " + ours + "，请使用更新的 Kinloom");
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
}

// The contents' index, made again in date order, holds every interaction
// already there: by day when the date starts with one, below every day when not.
TEST(MigrationsTest, TheSearchStepIndexesTheContentsAlreadyThere) {
    int step = 0;
    for (const auto& m : db::migrations())
        if (std::string_view(m.sql).find("interactions_fts") != std::string_view::npos) step = m.version;
    ASSERT_NE(step, 0);
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    make_store(path, step - 1);
    {
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
        run_sql(conn, "INSERT INTO interactions VALUES ('i2','c2','见面','又聊了聊','昨天','2026-01-05T08:00:00Z')");
        sqlite3_close(conn);
    }
    auto opened = Database::open(path, testing::test_key());
    ASSERT_TRUE(opened) << opened.error().message();
    opened->with_connection([&](sqlite3* conn) {
        EXPECT_EQ(query(conn,
                        "SELECT rowid FROM interactions_fts WHERE interactions_fts MATCH '\"聊了聊\"' "
                        "ORDER BY rowid DESC"),
                  query(conn, "SELECT 20260105 * 34359738368 + rowid FROM interactions WHERE id = 'i1'") +
                      query(conn, "SELECT -rowid FROM interactions WHERE id = 'i2'"));
        EXPECT_EQ(query(conn, "SELECT COUNT(*) FROM contact_pinyin"), "0|\n");
    });
    db::ContactSearchList contacts;
    auto found = db::search_all(*opened, contacts, "聊了聊");
    ASSERT_TRUE(found);
    const auto reply = nlohmann::json::parse(found->text);
    ASSERT_EQ(reply["interactions"].size(), 2u);
    EXPECT_EQ(reply["interactions"][0]["id"], "i2");  // "昨天" sorts after "2026-01-04" as text
    EXPECT_EQ(reply["interactions"][1]["id"], "i1");
}

}  // namespace
}  // namespace kinloom::testing

namespace kinloom::testing {
namespace {

// The pairs' index, added to a store that already holds interactions, finds
// them by two characters, in date order.
TEST(MigrationsTest, ThePairsStepIndexesTheContentsAlreadyThere) {
    int step = 0;
    for (const auto& m : db::migrations())
        if (std::string_view(m.sql).find("interactions_pairs") != std::string_view::npos) step = m.version;
    ASSERT_NE(step, 0);
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    make_store(path, step - 1);
    {
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
        run_sql(conn,
                "INSERT INTO interactions VALUES ('i2','c2','见面','又聊了聊','2026-01-05','2026-01-05T08:00:00Z')");
        sqlite3_close(conn);
    }
    auto opened = Database::open(path, testing::test_key());
    ASSERT_TRUE(opened) << opened.error().message();
    db::ContactSearchList contacts;
    auto found = db::search_all(*opened, contacts, "聊了");
    ASSERT_TRUE(found) << found.error().diagnostic();
    const auto reply = nlohmann::json::parse(found->text);
    ASSERT_EQ(reply["interactions"].size(), 2u);
    EXPECT_EQ(reply["interactions"][0]["id"], "i2");
    EXPECT_EQ(reply["interactions"][1]["id"], "i1");
    opened->with_connection([&](sqlite3* conn) {
        run_sql(conn, "INSERT INTO interactions_pairs(interactions_pairs, rank) VALUES ('integrity-check', 1)");
    });
}

}  // namespace
}  // namespace kinloom::testing
