/*
 * Keeps the drawn position of each contact on the relations map, tied to a fingerprint of the
 * relations. Reading returns the stored points with the current fingerprint; saving takes a
 * fingerprint and goes ahead only if the relations still produce it. Each does its work in one
 * transaction under the database lock, so the fingerprint and the positions belong to the same
 * state of the store.
 */
#include "graph_positions.hpp"

#include <cmath>
#include <optional>

#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

// Count, highest and sum of the relations' row numbers: an added relation
// takes a new highest, a deleted one lowers the count.
Result<std::string> relations_fingerprint(sqlite3* conn) {
    // Rows 1, 2 and 5 give "3:5:8"; an empty table gives "0:0:0", since IFNULL replaces the nulls
    // that MAX and SUM return there.
    auto stmt =
        Statement::prepare(conn, "SELECT COUNT(*), IFNULL(MAX(rowid), 0), IFNULL(SUM(rowid), 0) FROM relations");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    std::string out;
    for (int column = 0; column < 3; ++column) {
        auto value = stmt->int64(column);
        if (!value) return std::unexpected(std::move(value.error()));
        if (column) out.push_back(':');
        out += std::to_string(*value);
    }
    return out;
}

// Far beyond any layout the map makes, far within what JSON and the drawing
// take: a store changed by other means may hold infinities or text.
constexpr double kMaxCoordinate = 1e9;

// The type is checked before the value is read because SQLite would convert text to a number,
// turning a word into a plausible 0.0. The limit itself, 1e9, is still accepted.
std::optional<double> coordinate(Statement& stmt, int column) {
    const int type = sqlite3_column_type(stmt.handle(), column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
    const double value = sqlite3_column_double(stmt.handle(), column);
    if (!std::isfinite(value) || std::fabs(value) > kMaxCoordinate) return std::nullopt;
    return value;
}

}  // namespace

Result<StoredLayout> read_graph_positions(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Result<StoredLayout> {
        auto snapshot = Transaction::begin(conn, Transaction::Kind::Read);
        if (!snapshot) return std::unexpected(std::move(snapshot.error()));
        StoredLayout layout;
        auto fingerprint = relations_fingerprint(conn);
        if (!fingerprint) return std::unexpected(std::move(fingerprint.error()));
        // Set before the points are read, so a layout whose points are discarded still carries the
        // current fingerprint.
        layout.fingerprint = std::move(*fingerprint);
        auto stmt = Statement::prepare(conn, "SELECT contact_id, x, y FROM graph_positions ORDER BY contact_id");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        for (;;) {
            auto row = stmt->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            auto id = stmt->text(0);
            if (!id) return std::unexpected(std::move(id.error()));
            auto x = coordinate(*stmt, 1), y = coordinate(*stmt, 2);
            // One point no drawing can use spoils the saved layout: the map is laid out afresh.
            if (!x || !y) {
                // Points already collected are dropped as well: a bad 201st row yields an empty
                // layout, not 200 points. This is a successful result, unlike an unreadable id,
                // which is an error.
                layout.points.clear();
                return layout;
            }
            layout.points.push_back({std::string(*id), *x, *y});
        }
        return layout;
    });
}

Result<bool> save_graph_positions(Database& db, const std::string& fingerprint, const std::vector<GraphPoint>& points) {
    return db.with_connection([&](sqlite3* conn) -> Result<bool> {
        auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        auto current = relations_fingerprint(conn);
        if (!current) return std::unexpected(std::move(current.error()));
        // False means the relations have changed since the caller's fingerprint; the stored
        // positions have not been touched yet.
        if (*current != fingerprint) return false;
        // The new points replace the whole saved layout, so a contact missing from `points` loses
        // its position and an empty list clears the table.
        auto clear = Statement::prepare(conn, "DELETE FROM graph_positions");
        if (!clear) return std::unexpected(std::move(clear.error()));
        if (auto ok = clear->run(); !ok) return std::unexpected(std::move(ok.error()));
        // The fingerprint covers relations only, so a contact may be gone although it still
        // matches. Its SELECT then yields no row, and the point is skipped without an error.
        auto insert = Statement::prepare(conn,
                                         "INSERT OR REPLACE INTO graph_positions (contact_id, x, y) SELECT ?1, ?2, ?3 "
                                         "WHERE EXISTS (SELECT 1 FROM contacts WHERE id = ?1)");
        if (!insert) return std::unexpected(std::move(insert.error()));
        for (const GraphPoint& p : points) {
            // SQLite rejects new bindings on a statement that has run and not been reset.
            sqlite3_reset(insert->handle());
            if (auto ok = insert->bind(1, p.contact_id); !ok) return std::unexpected(std::move(ok.error()));
            sqlite3_bind_double(insert->handle(), 2, p.x);
            sqlite3_bind_double(insert->handle(), 3, p.y);
            if (auto ok = insert->run(); !ok) return std::unexpected(std::move(ok.error()));
        }
        // The clearing and the inserts become lasting together here.
        if (auto ok = transaction->commit(); !ok) return std::unexpected(std::move(ok.error()));
        return true;
    });
}

}  // namespace kinloom::db
