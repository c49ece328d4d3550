/*
 * Opens the SQLite database and makes sure its tables and indexes exist. Database::open sets up
 * the connection first and creates the schema second, so a Database it returns has had both steps
 * succeed. It can run on every start, since the schema statements skip whatever is already there.
 * Failures come back as error values.
 */
#include "database.hpp"

#include "statement.hpp"

namespace kinloom {

namespace {

// IF NOT EXISTS goes by name only, so a column edited here reaches new databases but not existing
// ones. CHECK (id = 1) on the primary key limits master_key and settings to a single row. The
// cascades remove a contact's relations and interactions along with it, and work only while
// foreign_keys is on.
constexpr const char* kSchema =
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

Status exec_batch(sqlite3* conn, const char* sql) {
    int rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
    // The code is read at once, before another call on the connection can replace it.
    if (rc != SQLITE_OK) return std::unexpected(db::sqlite_error(conn, sqlite3_extended_errcode(conn)));
    return {};
}

}  // namespace

Result<Database> Database::open(const std::string& path) {
    sqlite3* raw = nullptr;
    // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
    // once; callers take hold() first. With the URI flag, a path starting with "file:" is read as
    // a URI.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Ownership is taken before the result is checked, because SQLite usually hands back a handle
    // even when opening fails, and that one has to be closed too.
    Connection conn(raw);
    if (rc != SQLITE_OK) {
        // Without a handle there is no connection to ask for a message, so the text comes from the
        // result code alone.
        if (!raw) return std::unexpected(AppError::database(rc, sqlite3_errstr(rc)));
        return std::unexpected(db::sqlite_error(raw, sqlite3_extended_errcode(raw)));
    }
    sqlite3_extended_result_codes(raw, 1);
    // Waits up to 5000 milliseconds for another connection's lock before a statement fails as
    // busy.
    sqlite3_busy_timeout(raw, 5000);

    // SQLite keeps foreign_keys per connection, not in the file, so it has to be set on each open.
    if (auto ok = exec_batch(raw, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !ok)
        return std::unexpected(ok.error());

    Database database(std::move(conn));
    {
        // The inner block ends the guard before `database` is returned, so it is not held while
        // the object is handed over.
        auto guard = database.hold();
        // On failure the connection closes as `database` goes out of scope.
        if (auto ok = exec_batch(database.conn_.get(), kSchema); !ok) return std::unexpected(ok.error());
    }
    return database;
}

Database::~Database() = default;

}  // namespace kinloom
