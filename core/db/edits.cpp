#include "edits.hpp"

#include "record_write.hpp"
#include "rows.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

// Rewrites the row with `record`'s id, every column written always; no row
// changed means the id is unknown.
template <class Record>
Status update_one(Database& db, const Record& record) {
    constexpr const auto& table = kTableOf<Record>;
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto stmt = Statement::prepare(conn, kUpdateSql<table>.view());
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = bind_update<table>(*stmt, record); !ok) return ok;
        if (auto ok = stmt->run(); !ok) return ok;
        if (sqlite3_changes(conn) == 0) return std::unexpected(AppError::not_found(record.id));
        return {};
    });
}

}  // namespace

Status update_relation(Database& db, const UpdateRelationRequest& req) { return update_one(db, completed(req)); }

Status update_interaction(Database& db, const UpdateInteractionRequest& req) { return update_one(db, completed(req)); }

}  // namespace kinloom::db
