#include "edits.hpp"

#include "rows.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

// Runs one UPDATE whose last parameter is the row's id; no row changed means
// the id is unknown.
Status update_one(Database& db, std::string_view sql, std::initializer_list<std::string_view> values,
                  std::string_view id) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto stmt = Statement::prepare(conn, sql);
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = bind_texts(*stmt, values); !ok) return ok;
        if (auto ok = stmt->run(); !ok) return ok;
        if (sqlite3_changes(conn) == 0) return std::unexpected(AppError::not_found(std::string(id)));
        return {};
    });
}

}  // namespace

Status update_relation(Database& db, const UpdateRelationRequest& req) {
    return update_one(db,
                      "UPDATE relations SET from_contact_id=?1, to_contact_id=?2, relation_type=?3, label=?4, "
                      "notes=?5 WHERE id=?6",
                      {req.from_contact_id, req.to_contact_id, req.relation_type, req.label, req.notes, req.id},
                      req.id);
}

Status update_interaction(Database& db, const UpdateInteractionRequest& req) {
    return update_one(db, "UPDATE interactions SET contact_id=?1, interaction_type=?2, content=?3, date=?4 WHERE id=?5",
                      {req.contact_id, req.interaction_type, req.content, req.date, req.id}, req.id);
}

}  // namespace kinloom::db
