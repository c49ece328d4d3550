/*
 * Streams the relation rows touching one contact into the caller's JSON text, under the database
 * lock from prepare to last row.
 */
#include "contact_relations.hpp"

#include "rows.hpp"

namespace kinloom::db {

namespace {

// Each side from its own index.
constexpr auto kSelectContactRelations = fixed_text<[] {
    // One row is tested against both sides, so a relation from a contact to itself is listed once.
    return select_sql<kRelationsTable>() += " WHERE from_contact_id=?1 OR to_contact_id=?1 ORDER BY created_at DESC";
}>();

}  // namespace

Status append_contact_relations_json(Database& db, std::string_view contact_id, std::string& out) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto stmt = Statement::prepare(conn, kSelectContactRelations.view());
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, contact_id); !ok) return ok;
        return write_all(*stmt, kRelationJsonKeys, out);
    });
}

}  // namespace kinloom::db
