/*
 * Implements the contact operations of Database: listing as JSON, creating, fetching, updating and
 * deleting. Each method takes the guard from hold() before touching conn_ and keeps it until it
 * returns. The SQL and the binding for whole records come from templates over kContactsTable, and
 * requests pass through db::completed to become the Contact that is written.
 */
#include "../ids.hpp"
#include "database.hpp"
#include "record_write.hpp"
#include "rows.hpp"

namespace kinloom {

namespace {

const std::string kEmpty;

}  // namespace

Status Database::append_contacts_json(std::string& out) {
    auto guard = hold();
    auto stmt = db::Statement::prepare(conn_.get(), db::kSelectContacts);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    return db::write_all(*stmt, kContactJsonKeys, out);
}

Result<Contact> Database::create_contact(const CreateContactRequest& req) {
    auto guard = hold();
    const Contact c = db::completed(req);
    auto stmt = db::Statement::prepare(conn_.get(), db::kInsertSql<kContactsTable>.view());
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = db::bind_insert<kContactsTable>(*stmt, c); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = stmt->run(); !ok) return std::unexpected(std::move(ok.error()));
    // The caller gets the very record that was bound, without a second read from the table.
    return c;
}

Result<Contact> Database::get_contact(std::string_view id) {
    // The SELECT text is put together at compile time, so a call only prepares it and binds the
    // id.
    static constexpr auto kSelectOne = fixed_text<[] { return db::select_sql<kContactsTable>() += " WHERE id=?1"; }>();
    auto guard = hold();
    auto stmt = db::Statement::prepare(conn_.get(), kSelectOne.view());
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, id); !ok) return std::unexpected(std::move(ok.error()));
    auto found = stmt->step();
    if (!found) return std::unexpected(std::move(found.error()));
    if (!*found) return std::unexpected(AppError::not_found(std::string(id)));
    Contact c;
    if (auto ok = db::read_row(*stmt, c); !ok) return std::unexpected(std::move(ok.error()));
    return c;
}

Status Database::update_contact(const UpdateContactRequest& req) {
    auto guard = hold();
    const Contact c = db::completed(req);
    auto stmt = db::Statement::prepare(conn_.get(), db::kUpdateSql<kContactsTable>.view());
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = db::bind_update<kContactsTable>(*stmt, c); !ok) return ok;
    if (auto ok = stmt->run(); !ok) return ok;
    // Read while the guard is still held: the count belongs to the connection, and another write
    // on it would replace the number.
    if (sqlite3_changes(conn_.get()) == 0) return std::unexpected(AppError::not_found(c.id));
    return {};
}

// Unlike update_contact, an unknown id is no error here: the DELETE matches nothing and still
// succeeds.
Status Database::delete_contact(std::string_view id) {
    auto guard = hold();
    auto stmt = db::Statement::prepare(conn_.get(), "DELETE FROM contacts WHERE id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, id); !ok) return ok;
    return stmt->run();
}

}  // namespace kinloom
