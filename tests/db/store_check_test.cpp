// passes_integrity_check against PRAGMA integrity_check itself: the same
// verdict on a sound store and on each kind of damage between an index and
// its table, on a unique index holding a key twice, and on a broken page.
#include "db/store_check.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

#include "db/migrations.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// Each step on a connection of its own, so a schema edited by hand is read
// afresh by the next.
void run_steps(const std::string& path, const std::vector<std::string>& steps) {
    for (const auto& sql : steps) {
        sqlite3* conn = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << message;
        // The message is allocated by SQLite and must go back through sqlite3_free. After a
        // successful step it is still null, which sqlite3_free accepts.
        sqlite3_free(message);
        sqlite3_close(conn);
    }
}

struct Verdicts {
    bool integrity_check = false;
    bool ours = false;
};

Verdicts verdicts(const std::string& path) {
    sqlite3* conn = nullptr;
    // The store is opened read-only, so neither check can change the file that the other one
    // reads.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    Verdicts v;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(conn, "PRAGMA integrity_check", -1, &stmt, nullptr);
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    // A sound store gives exactly one row, "ok"; any other text or further rows count as damage.
    v.integrity_check = rows == std::vector<std::string>{"ok"};
    auto ours = db::passes_integrity_check(conn);
    // A check that could not finish counts as false, just like one that found damage.
    v.ours = ours && *ours;
    sqlite3_close(conn);
    return v;
}

// Inserts 500 rows with names that repeat every 37, so the index holds many equal names told apart
// by score: rows 1 and 38 are both 'name 1', with 0.5 and 19. The text has no closing semicolon,
// so whatever is appended must start with one.
const char* const kRows =
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 500) "
    "INSERT INTO t SELECT x, 'name ' || (x % 37), x * 0.5 FROM n";

TEST(StoreCheck, AgreesWithIntegrityCheck) {
    struct Case {
        const char* what;
        std::vector<std::string> steps;
        // The verdict expected from both checks, so a case also fails if SQLite itself judges the
        // store differently.
        bool sound;
    };
    // Damage is made by editing the schema text while the index's pages stay as they are. To lose
    // rows, t_name is assigned to the table other, t is changed on the next connection without
    // touching the index, and the old definition is put back. Deleting ids divisible by 3 in
    // between leaves 166 entries without a row.
    const std::string table =
        "CREATE TABLE t(id INTEGER, name TEXT, score REAL); CREATE INDEX t_name ON t(name, score);";
    // NULLs do not collide in a unique index, so two rows of NULLs are still sound. For the
    // duplicate key, id 7 is stored twice under a plain index, which is only then declared UNIQUE;
    // a unique index from the start would have refused the second row.
    const std::vector<Case> cases = {
        {"sound", {table + kRows}, true},
        {"sound, with NULLs and a unique index",
         {table + "CREATE UNIQUE INDEX t_id ON t(id);" + kRows +
          "; INSERT INTO t VALUES (NULL, NULL, NULL), (NULL, NULL, NULL)"},
         true},
        {"sound, WITHOUT ROWID with an index",
         {"CREATE TABLE w(k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID; CREATE INDEX w_v ON w(v);"
          "INSERT INTO w VALUES ('a', 1), ('b', 2)"},
         true},
        {"an index over other columns than it holds",
         {table + kRows,
          "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE INDEX t_name ON t(id, score)' WHERE "
          "name = 't_name'"},
         false},
        {"rows missing from an index",
         {"CREATE TABLE other(name TEXT, score REAL);" + table,
          "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET tbl_name = 'other', sql = 'CREATE INDEX t_name ON "
          "other(name, score)' WHERE name = 't_name'",
          kRows,
          "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET tbl_name = 't', sql = 'CREATE INDEX t_name ON t(name, "
          "score)' WHERE name = 't_name'"},
         false},
        {"index entries of deleted rows",
         {"CREATE TABLE other(name TEXT, score REAL);" + table + kRows,
          "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET tbl_name = 'other', sql = 'CREATE INDEX t_name ON "
          "other(name, score)' WHERE name = 't_name'",
          "DELETE FROM t WHERE id % 3 = 0",
          "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET tbl_name = 't', sql = 'CREATE INDEX t_name ON t(name, "
          "score)' WHERE name = 't_name'"},
         false},
        {"a unique index holding a key twice",
         {table + kRows + "; CREATE INDEX t_id ON t(id); INSERT INTO t VALUES (7, 'again', 1)",
          "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE UNIQUE INDEX t_id ON t(id)' WHERE name "
          "= 't_id'"},
         false},
        {"WITHOUT ROWID with a broken index",
         {"CREATE TABLE w(k TEXT PRIMARY KEY, v INTEGER) WITHOUT ROWID; CREATE INDEX w_v ON w(v);"
          "INSERT INTO w VALUES ('a', 1), ('b', 2)",
          "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = 'CREATE INDEX w_v ON w(k)' WHERE name = 'w_v'"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a directory of its own, since the cases reuse the same table names and the
        // same file name.
        TempDir dir;
        const std::string path = dir.file("store.db");
        run_steps(path, c.steps);
        auto v = verdicts(path);
        EXPECT_EQ(v.integrity_check, c.sound);
        EXPECT_EQ(v.ours, c.sound);
    }
}

TEST(StoreCheck, ABrokenPageFailsAsIntegrityCheckDoes) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    run_steps(path, {"CREATE TABLE t(id INTEGER, name TEXT, score REAL); CREATE INDEX t_name ON t(name, score);" +
                     std::string(kRows)});
    {
        // The last page holds index cells: scribble over its middle.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        // The stream was opened for reading and writing together, which keeps the contents; output
        // alone would have emptied the file.
        f.seekp(0, std::ios::end);
        const auto size = static_cast<std::streamoff>(f.tellp());
        // With pages of 4096 bytes this is byte 8 of the last page, just past the eight-byte
        // header of a leaf page. The 2000 bytes written next overwrite what follows, so the page
        // still looks like an index page but its cells cannot be read properly.
        f.seekp(size - 4096 + 8);
        const std::string junk(2000, '\xA5');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // The stream was closed at the end of its scope, so the junk is in the file before the store
    // is opened here.
    auto v = verdicts(path);
    EXPECT_FALSE(v.integrity_check);
    EXPECT_FALSE(v.ours);
}

TEST(StoreCheck, AFreshStoreWithRowsPasses) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK);
    // The schema comes from the program's own migrations, run on a bare connection, so the check
    // must cope with what they create and not only with the small tables made by hand above.
    ASSERT_TRUE(db::migrate(conn));
    sqlite3_close(conn);
    auto v = verdicts(path);
    EXPECT_TRUE(v.integrity_check);
    EXPECT_TRUE(v.ours);
}

}  // namespace
}  // namespace kinloom::testing
