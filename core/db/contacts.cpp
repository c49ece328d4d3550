#include "../ids.hpp"
#include "avatar_color.hpp"
#include "database.hpp"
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
    Contact c{
        .id = new_id(),
        .name = req.name,
        .phone = db::or_default(req.phone, kEmpty),
        .email = db::or_default(req.email, kEmpty),
        .company = db::or_default(req.company, kEmpty),
        .position = db::or_default(req.position, kEmpty),
        .tags = db::or_default(req.tags, kEmpty),
        .notes = db::or_default(req.notes, kEmpty),
        .avatar_color = {},
        .created_at = now_timestamp(),
        .updated_at = {},
    };
    const std::string& drawn = db::random_avatar_color();
    c.avatar_color = db::or_default(req.avatar_color, drawn);
    c.updated_at = c.created_at;

    auto stmt = db::Statement::prepare(conn_.get(), db::kInsertSql<kContactsTable>.view());
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = db::bind_insert<kContactsTable>(*stmt, c); !ok) return std::unexpected(std::move(ok.error()));
    if (auto ok = stmt->run(); !ok) return std::unexpected(std::move(ok.error()));
    return c;
}

Result<Contact> Database::get_contact(std::string_view id) {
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
    const Contact c{
        .id = req.id,
        .name = req.name,
        .phone = db::or_default(req.phone, kEmpty),
        .email = db::or_default(req.email, kEmpty),
        .company = db::or_default(req.company, kEmpty),
        .position = db::or_default(req.position, kEmpty),
        .tags = db::or_default(req.tags, kEmpty),
        .notes = db::or_default(req.notes, kEmpty),
        .avatar_color = db::or_default(req.avatar_color, db::kAvatarColors[0]),
        .created_at = {},
        .updated_at = now_timestamp(),
    };
    auto stmt = db::Statement::prepare(conn_.get(), db::kUpdateSql<kContactsTable>.view());
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = db::bind_update<kContactsTable>(*stmt, c); !ok) return ok;
    if (auto ok = stmt->run(); !ok) return ok;
    if (sqlite3_changes(conn_.get()) == 0) return std::unexpected(AppError::not_found(req.id));
    return {};
}

Status Database::delete_contact(std::string_view id) {
    auto guard = hold();
    auto stmt = db::Statement::prepare(conn_.get(), "DELETE FROM contacts WHERE id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, id); !ok) return ok;
    return stmt->run();
}

}  // namespace kinloom
