/*
 * Stores text values by key in the preferences table and reads them back, singly or as one JSON
 * object. Each function does its work with one statement inside with_connection, and hands any
 * database error back to its caller.
 */
#include "preferences.hpp"

#include "statement.hpp"

namespace kinloom::db::preferences {

Result<json_out::Encoded> get_all(Database& db) {
    return db.with_connection([](sqlite3* conn) -> Result<json_out::Encoded> {
        auto stmt = Statement::prepare(conn, "SELECT key, value FROM preferences ORDER BY key");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        json_out::Encoded reply{"{"};
        // The comma goes before every pair but the first, so rows a=1 and b=2 give
        // {"a":"1","b":"2"} and an empty table gives {}. A row that fails to read drops the
        // partial reply. Keys cannot repeat, since key is the primary key.
        for (bool first = true;; first = false) {
            auto more = stmt->step();
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) break;
            auto key = stmt->text(0);
            if (!key) return std::unexpected(std::move(key.error()));
            auto value = stmt->text(1);
            if (!value) return std::unexpected(std::move(value.error()));
            if (!first) reply.text.push_back(',');
            json_out::append_string(reply.text, *key);
            reply.text.push_back(':');
            json_out::append_string(reply.text, *value);
        }
        reply.text.push_back('}');
        return reply;
    });
}

// The outer Result carries failure and the inner optional absence, so a stored empty string comes
// back as a value, not as none.
Result<std::optional<std::string>> get(Database& db, std::string_view key) {
    return db.with_connection([&](sqlite3* conn) -> Result<std::optional<std::string>> {
        auto stmt = Statement::prepare(conn, "SELECT value FROM preferences WHERE key = ?1");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, key); !ok) return std::unexpected(std::move(ok.error()));
        auto more = stmt->step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) return std::optional<std::string>{};
        auto value = stmt->text(0);
        if (!value) return std::unexpected(std::move(value.error()));
        return std::optional<std::string>{std::string(*value)};
    });
}

Status set(Database& db, std::string_view key, const std::optional<std::string>& value) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        // Both statements take the key as ?1, but only the insert has a ?2, so the value is bound
        // only when present. Removing a key that is not set matches no row and still succeeds.
        auto stmt = Statement::prepare(conn, value ? "INSERT OR REPLACE INTO preferences (key, value) VALUES (?1, ?2)"
                                                   : "DELETE FROM preferences WHERE key = ?1");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, key); !ok) return ok;
        if (value) {
            if (auto ok = stmt->bind(2, *value); !ok) return ok;
        }
        return stmt->run();
    });
}

}  // namespace kinloom::db::preferences
