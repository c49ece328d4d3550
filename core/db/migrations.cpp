#include "migrations.hpp"

#include <string>

#include "pair_tokenizer.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

// Every store made before versions existed holds these five tables; the
// batch creates only what is missing, so such a store reads as before.
constexpr const char* kBaseSchema =
    "CREATE TABLE IF NOT EXISTS master_key ("
    "id INTEGER PRIMARY KEY CHECK (id = 1), "
    "salt TEXT NOT NULL, "
    "verifier TEXT NOT NULL, "
    "encrypted_data_key TEXT NOT NULL"
    ");"
    "CREATE TABLE IF NOT EXISTS contacts ("
    "id TEXT PRIMARY KEY, "
    "name TEXT NOT NULL, "
    "phone TEXT DEFAULT '', "
    "email TEXT DEFAULT '', "
    "company TEXT DEFAULT '', "
    "position TEXT DEFAULT '', "
    "tags TEXT DEFAULT '', "
    "notes TEXT DEFAULT '', "
    "avatar_color TEXT DEFAULT '#007aff', "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL"
    ");"
    "CREATE TABLE IF NOT EXISTS relations ("
    "id TEXT PRIMARY KEY, "
    "from_contact_id TEXT NOT NULL, "
    "to_contact_id TEXT NOT NULL, "
    "relation_type TEXT DEFAULT '朋友', "
    "label TEXT DEFAULT '', "
    "notes TEXT DEFAULT '', "
    "created_at TEXT NOT NULL, "
    "FOREIGN KEY (from_contact_id) REFERENCES contacts(id) ON DELETE CASCADE, "
    "FOREIGN KEY (to_contact_id) REFERENCES contacts(id) ON DELETE CASCADE"
    ");"
    "CREATE TABLE IF NOT EXISTS interactions ("
    "id TEXT PRIMARY KEY, "
    "contact_id TEXT NOT NULL, "
    "interaction_type TEXT DEFAULT '见面', "
    "content TEXT DEFAULT '', "
    "date TEXT NOT NULL, "
    "created_at TEXT NOT NULL, "
    "FOREIGN KEY (contact_id) REFERENCES contacts(id) ON DELETE CASCADE"
    ");"
    "CREATE TABLE IF NOT EXISTS settings ("
    "id INTEGER PRIMARY KEY CHECK (id = 1), "
    "auto_lock_minutes INTEGER DEFAULT 5, "
    "default_relation_type TEXT DEFAULT '朋友'"
    ");"
    "CREATE INDEX IF NOT EXISTS idx_contacts_name ON contacts(name);"
    "CREATE INDEX IF NOT EXISTS idx_relations_from ON relations(from_contact_id);"
    "CREATE INDEX IF NOT EXISTS idx_relations_to ON relations(to_contact_id);"
    "CREATE INDEX IF NOT EXISTS idx_interactions_contact ON interactions(contact_id);"
    "CREATE INDEX IF NOT EXISTS idx_interactions_date ON interactions(date);";

// Each contact's pinyin, computed by the document (the core has no pinyin
// library) or corrected by the user; its own table so the contacts' rows, and
// so get_contacts and the export, stay as they were. The interactions'
// contents get a trigram index, so Chinese text matches without word
// breaking; it reads the contents from the interactions table by rowid and
// the triggers keep it right through every write, a contact's cascade too.
constexpr const char* kSearchSchema =
    "CREATE TABLE contact_pinyin ("
    "contact_id TEXT PRIMARY KEY REFERENCES contacts(id) ON DELETE CASCADE, "
    "full TEXT NOT NULL, "
    "initials TEXT NOT NULL, "
    "corrected INTEGER NOT NULL DEFAULT 0"
    ");"
    "CREATE VIRTUAL TABLE interactions_fts USING fts5("
    "content, content='interactions', content_rowid='rowid', tokenize='trigram');"
    "INSERT INTO interactions_fts(interactions_fts) VALUES ('rebuild');"
    "CREATE TRIGGER interactions_fts_insert AFTER INSERT ON interactions BEGIN "
    "INSERT INTO interactions_fts(rowid, content) VALUES (new.rowid, new.content); END;"
    "CREATE TRIGGER interactions_fts_delete AFTER DELETE ON interactions BEGIN "
    "INSERT INTO interactions_fts(interactions_fts, rowid, content) VALUES ('delete', old.rowid, old.content); END;"
    "CREATE TRIGGER interactions_fts_update AFTER UPDATE OF content ON interactions BEGIN "
    "INSERT INTO interactions_fts(interactions_fts, rowid, content) VALUES ('delete', old.rowid, old.content); "
    "INSERT INTO interactions_fts(rowid, content) VALUES (new.rowid, new.content); END;";
// Remembered dates, and how often to be in touch, per contact and per tag.
// The day the cadence was set is where its first due date counts from. The
// index serves a contact's latest interaction and its timeline.
constexpr const char* kRemindersSchema =
    "CREATE TABLE contact_dates ("
    "id TEXT PRIMARY KEY, "
    "contact_id TEXT NOT NULL, "
    "label TEXT NOT NULL, "
    "month INTEGER NOT NULL, "
    "day INTEGER NOT NULL, "
    "year INTEGER, "
    "lunar INTEGER NOT NULL DEFAULT 0, "
    "leap_month INTEGER NOT NULL DEFAULT 0, "
    "created_at TEXT NOT NULL, "
    "FOREIGN KEY (contact_id) REFERENCES contacts(id) ON DELETE CASCADE"
    ");"
    "CREATE INDEX idx_contact_dates_contact ON contact_dates(contact_id);"
    "CREATE TABLE contact_cadence ("
    "contact_id TEXT PRIMARY KEY, "
    "days INTEGER NOT NULL, "
    "set_on TEXT NOT NULL, "
    "FOREIGN KEY (contact_id) REFERENCES contacts(id) ON DELETE CASCADE"
    ");"
    "CREATE TABLE tag_cadence ("
    "tag TEXT PRIMARY KEY, "
    "days INTEGER NOT NULL, "
    "set_on TEXT NOT NULL"
    ");"
    "CREATE INDEX idx_interactions_contact_date ON interactions(contact_id, date);";
// The whole map's computed layout, one point per contact. Any change to the
// relations empties it: the next opening lays the map out afresh.
constexpr const char* kGraphPositions =
    "CREATE TABLE graph_positions ("
    "contact_id TEXT PRIMARY KEY, "
    "x REAL NOT NULL, "
    "y REAL NOT NULL, "
    "FOREIGN KEY (contact_id) REFERENCES contacts(id) ON DELETE CASCADE"
    ");"
    "CREATE TRIGGER graph_positions_relation_added AFTER INSERT ON relations "
    "BEGIN DELETE FROM graph_positions; END;"
    "CREATE TRIGGER graph_positions_relation_deleted AFTER DELETE ON relations "
    "BEGIN DELETE FROM graph_positions; END;"
    "CREATE TRIGGER graph_positions_relation_moved AFTER UPDATE OF from_contact_id, to_contact_id ON relations "
    "BEGIN DELETE FROM graph_positions; END;";

// The contents' index again, this time in date order: an entry's key is the
// interaction's calendar day (of a date that starts "YYYY-MM-DD", as every
// date the program writes does) above its rowid, so the index hands out the
// newest matches first and a search stops after the first fifty, however
// many match. Any other date (or a rowid out of range) gets the rowid
// negated, below every day; a search always reads those. The index keeps no
// copy of the contents.
#define KINLOOM_DAY_KEY(row)                                                                                           \
    "CASE WHEN " row "date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND " row                                \
    "rowid BETWEEN 1 AND 34359738367 THEN (CAST(substr(" row "date, 1, 4) || substr(" row "date, 6, 2) || substr(" row \
    "date, 9, 2) AS INTEGER) + 1) * 34359738368 + " row "rowid ELSE -" row "rowid END"
constexpr const char* kDatedSearchIndex =
    "DROP TRIGGER interactions_fts_insert;"
    "DROP TRIGGER interactions_fts_delete;"
    "DROP TRIGGER interactions_fts_update;"
    "DROP TABLE interactions_fts;"
    "CREATE VIRTUAL TABLE interactions_fts USING fts5(content, content='', tokenize='trigram');"
    "INSERT INTO interactions_fts(rowid, content) SELECT " KINLOOM_DAY_KEY("") ", content FROM interactions;"
    "CREATE TRIGGER interactions_fts_insert AFTER INSERT ON interactions BEGIN "
    "INSERT INTO interactions_fts(rowid, content) VALUES (" KINLOOM_DAY_KEY("new.") ", new.content); END;"
    "CREATE TRIGGER interactions_fts_delete AFTER DELETE ON interactions BEGIN "
    "INSERT INTO interactions_fts(interactions_fts, rowid, content) VALUES ('delete', " KINLOOM_DAY_KEY(
        "old.") ", old.content); END;"
    "CREATE TRIGGER interactions_fts_update AFTER UPDATE OF content, date ON interactions BEGIN "
    "INSERT INTO interactions_fts(interactions_fts, rowid, content) VALUES ('delete', " KINLOOM_DAY_KEY(
        "old.") ", old.content); "
    "INSERT INTO interactions_fts(rowid, content) VALUES (" KINLOOM_DAY_KEY("new.") ", new.content); END;";
// A second contents index, of character pairs (pair_tokenizer.hpp), for the
// two-character queries the trigram index cannot serve; keyed by day as the
// first, so the newest fifty come first however common the word. It keeps
// only which entries hold a pair (detail=none): a pair is a whole query, no
// position is ever asked for. Built in key order: FTS5 writes out what it
// holds whenever a key comes lower than the last, and out of order it would
// write a segment per row.
constexpr const char* kPairSearchIndex =
    "CREATE VIRTUAL TABLE interactions_pairs USING fts5(content, content='', columnsize=0, detail=none, "
    "tokenize='kinloom_pairs');"
    "INSERT INTO interactions_pairs(rowid, content) SELECT " KINLOOM_DAY_KEY("") " AS key, content FROM interactions "
    "ORDER BY key;"
    "CREATE TRIGGER interactions_pairs_insert AFTER INSERT ON interactions BEGIN "
    "INSERT INTO interactions_pairs(rowid, content) VALUES (" KINLOOM_DAY_KEY("new.") ", new.content); END;"
    "CREATE TRIGGER interactions_pairs_delete AFTER DELETE ON interactions BEGIN "
    "INSERT INTO interactions_pairs(interactions_pairs, rowid, content) VALUES ('delete', " KINLOOM_DAY_KEY(
        "old.") ", old.content); END;"
    "CREATE TRIGGER interactions_pairs_update AFTER UPDATE OF content, date ON interactions BEGIN "
    "INSERT INTO interactions_pairs(interactions_pairs, rowid, content) VALUES ('delete', " KINLOOM_DAY_KEY(
        "old.") ", old.content); "
    "INSERT INTO interactions_pairs(rowid, content) VALUES (" KINLOOM_DAY_KEY("new.") ", new.content); END;";
#undef KINLOOM_DAY_KEY

// The address-book account (one row; the password sealed under the data key)
// and, per card, what the last sync agreed with the server: the merge's base
// and the card's text, whose unknown properties are written back as they
// came. A card's contact is deliberately no foreign key: a contact deleted
// in Kinloom must leave its row behind, so the sync can delete the card.
// since_token marks a card written after the saved token: the server's next
// listing must name it, and one it does not name is gone.
constexpr const char* kCardDavSchema =
    "CREATE TABLE carddav_account ("
    "id INTEGER PRIMARY KEY CHECK (id = 1), "
    "url TEXT NOT NULL, "
    "username TEXT NOT NULL, "
    "password TEXT NOT NULL, "
    "addressbook TEXT NOT NULL, "
    "sync_token TEXT NOT NULL DEFAULT '', "
    "last_sync TEXT, "
    "last_error TEXT"
    ");"
    "CREATE TABLE carddav_cards ("
    "href TEXT PRIMARY KEY, "
    "uid TEXT NOT NULL DEFAULT '', "
    "contact_id TEXT NOT NULL, "
    "etag TEXT, "
    "base TEXT NOT NULL, "
    "card TEXT NOT NULL DEFAULT '', "
    "since_token INTEGER NOT NULL DEFAULT 0"
    ");"
    "CREATE INDEX idx_carddav_cards_contact ON carddav_cards(contact_id);";

// New steps go at the end, numbered one past the last; a step, once
// released, never changes.
// Marks the file as Kinloom's, so another program's file is never taken for one.
// The number is store_owner.hpp's kApplicationId ("Knlm").
constexpr const char* kApplicationIdStep = "PRAGMA application_id = 1265527917;";

// The relations list reads a page at a time in this order.
constexpr const char* kRelationsByCreation =
    "CREATE INDEX IF NOT EXISTS idx_relations_created ON relations(created_at, id);";

// The month's activity reads only the date and the type of the interactions
// in a range: with both in one index it never touches their rows, which
// keeps the scan within the page cache of an encrypted store.
constexpr const char* kActivityIndex =
    "CREATE INDEX idx_interactions_date_type ON interactions(date, interaction_type);";

constexpr Migration kMigrations[] = {
    {1, kBaseSchema},        {2, "CREATE TABLE preferences (key TEXT PRIMARY KEY, value TEXT NOT NULL);"},
    {3, kApplicationIdStep}, {4, kSearchSchema},
    {5, kRemindersSchema},   {6, kGraphPositions},
    {7, kDatedSearchIndex},  {8, kRelationsByCreation},
    {9, kActivityIndex},     {10, kCardDavSchema},
    {11, kPairSearchIndex},
};

Status exec(sqlite3* conn, const char* sql) {
    if (sqlite3_exec(conn, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return std::unexpected(sqlite_error(conn));
    return {};
}

Result<int> read_version(sqlite3* conn) {
    auto stmt = Statement::prepare(conn, "PRAGMA user_version");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    auto version = stmt->int64(0);
    if (!version) return std::unexpected(std::move(version.error()));
    return static_cast<int>(*version);
}

Status run_steps(sqlite3* conn) {
    // Read again under the write lock: another copy may have migrated meanwhile.
    auto version = check_schema_version(conn);
    if (!version) return std::unexpected(std::move(version.error()));
    for (const Migration& step : kMigrations) {
        if (step.version <= *version) continue;
        if (auto ok = exec(conn, step.sql); !ok) return ok;
    }
    const std::string set_version = "PRAGMA user_version = " + std::to_string(current_schema_version());
    return exec(conn, set_version.c_str());
}

}  // namespace

std::span<const Migration> migrations() { return kMigrations; }

int current_schema_version() { return kMigrations[std::size(kMigrations) - 1].version; }

Result<int> check_schema_version(sqlite3* conn) {
    auto version = read_version(conn);
    if (!version) return version;
    if (*version > current_schema_version()) {
        // Shown as is after "数据库初始化失败: ", so the user reads the versions plainly.
        return std::unexpected(
            AppError::store_refused("数据文件的版本为 " + std::to_string(*version) + "，本程序只支持到版本 " +
                                    std::to_string(current_schema_version()) + "，请使用更新的 Kinloom"));
    }
    return version;
}

Status migrate(sqlite3* conn) {
    auto version = check_schema_version(conn);
    if (!version) return std::unexpected(std::move(version.error()));
    if (*version == current_schema_version()) return {};

    // A step's triggers write the pairs' index: the connection needs its tokenizer.
    if (!add_pair_tokenizer(conn)) return std::unexpected(AppError::database(SQLITE_ERROR, "SQLite has no FTS5"));
    auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    if (auto ok = run_steps(conn); !ok) return ok;
    return transaction->commit();
}

}  // namespace kinloom::db
