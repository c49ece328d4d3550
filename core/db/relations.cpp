/*
 * Lists, creates and deletes relations, each method taking the hold() guard before it uses conn_
 * and keeping it until it returns.
 */
#include "../ids.hpp"
#include "database.hpp"
#include "record_write.hpp"
#include "rows.hpp"

namespace kinloom {

Status Database::append_relations_json(std::string& out) {
    auto guard = hold();
    auto stmt = db::Statement::prepare(conn_.get(), db::kSelectRelations);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    // Keys pair with columns by position, so kRelationJsonKeys must keep the SELECT's order; no
    // rows gives [].
    return db::write_all(*stmt, kRelationJsonKeys, out);
}

Result<Relation> Database::create_relation(const CreateRelationRequest& req) {
    auto guard = hold();
    // Left-out columns are filled before binding, so the record returned carries the same values
    // the insert was given.
    const Relation r = db::completed(req);
    auto stmt = db::Statement::prepare(conn_.get(), db::kInsertSql<kRelationsTable>.view());
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = db::bind_insert<kRelationsTable>(*stmt, r); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = stmt->run(); !ok) return std::unexpected(std::move(ok.error()));
    return r;
}

Status Database::delete_relation(std::string_view id) {
    auto guard = hold();
    auto stmt = db::Statement::prepare(conn_.get(), "DELETE FROM relations WHERE id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, id); !ok) return ok;
    // SQLite finishes a DELETE that matches no row without an error, and no row count is checked
    // here.
    return stmt->run();
}

}  // namespace kinloom
