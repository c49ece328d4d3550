// The step that adds remembered dates and cadences: a store of the first
// version gains the tables, empty, and the contact-and-date index.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// Gives the first column of the first row, or an empty string when there is no row. If the SQL
// does not prepare, the test is marked failed but goes on: stmt is then null, the step returns an
// error and the finalize does nothing.
std::string one(sqlite3* conn, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr), SQLITE_OK) << sql;
    std::string out;
    if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return out;
}

TEST(ReminderTablesTest, AFirstVersionStoreGainsTheTablesAndKeepsItsContacts) {
    TempDir dir;
    const std::string path = dir.file("kinloom.db");
    {
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
        // Runs the first step's SQL by hand, so the version has to be written by hand too, next to
        // the contact that must survive. No key is applied to this connection, although the store
        // is then opened with one.
        ASSERT_EQ(sqlite3_exec(conn, db::migrations()[0].sql, nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(conn,
                               "INSERT INTO contacts (id, name, created_at, updated_at) VALUES ('c1','张三','t','t');"
                               "PRAGMA user_version = 1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before Database::open, which then works on the file with no other connection
        // holding it.
        sqlite3_close(conn);
    }
    auto opened = Database::open(path, testing::test_key());
    ASSERT_TRUE(opened) << opened.error().diagnostic();
    opened->with_connection([](sqlite3* conn) {
        EXPECT_EQ(one(conn, "SELECT name FROM contacts"), "张三");
        // A count of "0" proves two things: the table exists, since the query prepared, and the
        // upgrade put nothing in it.
        for (const char* table : {"contact_dates", "contact_cadence", "tag_cadence"}) {
            const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
            EXPECT_EQ(one(conn, sql.c_str()), "0") << table;
        }
        EXPECT_EQ(one(conn, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_interactions_contact_date'"), "1");
        // A date for a contact that does not exist is refused by the store itself.
        EXPECT_NE(sqlite3_exec(conn,
                               "INSERT INTO contact_dates (id, contact_id, label, month, day, created_at) "
                               "VALUES ('d','nobody','x',1,1,'t')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    });
}

}  // namespace
}  // namespace kinloom::testing
