/*
 * Lists, adds and deletes interactions, with the database's guard held until the method returns.
 * The list is written as JSON from a statement that select_interactions has bound, for one contact
 * or for the latest of them. Adding and deleting touch only the interactions table here; its
 * triggers carry the change into the search indexes.
 */
#include "../ids.hpp"
#include "database.hpp"
#include "record_write.hpp"
#include "rows.hpp"

namespace kinloom {

namespace {

// The statement of the list, with or without a contact, bound and ready to step.
Result<db::Statement> select_interactions(sqlite3* conn, const std::optional<std::string>& contact_id) {
    if (!contact_id) return db::Statement::prepare(conn, db::kSelectLatestInteractions);
    auto stmt = db::Statement::prepare(conn, db::kSelectInteractionsOfContact);
    if (!stmt) return stmt;
    if (auto ok = stmt->bind(1, *contact_id); !ok) return std::unexpected(std::move(ok.error()));
    return stmt;
}

}  // namespace

Status Database::append_interactions_json(const std::optional<std::string>& contact_id, std::string& out) {
    auto guard = hold();
    auto stmt = select_interactions(conn_.get(), contact_id);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    return db::write_all(*stmt, kInteractionJsonKeys, out);
}

Result<Interaction> Database::create_interaction(const CreateInteractionRequest& req) {
    auto guard = hold();
    // The completed record is both bound and returned, so the caller gets the values that were
    // stored, including those the request left out.
    const Interaction i = db::completed(req);
    auto stmt = db::Statement::prepare(conn_.get(), db::kInsertSql<kInteractionsTable>.view());
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = db::bind_insert<kInteractionsTable>(*stmt, i); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = stmt->run(); !ok) return std::unexpected(std::move(ok.error()));
    return i;
}

Status Database::delete_interaction(std::string_view id) {
    auto guard = hold();
    auto stmt = db::Statement::prepare(conn_.get(), "DELETE FROM interactions WHERE id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    // SQLite reports no error when no row has this id.
    if (auto ok = stmt->bind(1, id); !ok) return ok;
    return stmt->run();
}

}  // namespace kinloom
