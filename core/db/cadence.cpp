/*
 * Keeps how often the user means to be in touch in two tables, one row per contact and one per
 * tag, and reads those rows back. The setters upsert when given a count and delete when given
 * none; they bind the count as it comes, and the range is applied on reading, where stored_days
 * turns an unusable count into no cadence instead of an error. cadence_rows hands out a contact's
 * own cadence next to its raw tags, and tag_cadences the defaults; the two are not combined here,
 * so choosing between them is up to the caller.
 */
#include "cadence.hpp"

#include "rows.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

// A stored count of days, when it is one a cadence can have.
std::optional<std::int64_t> stored_days(Statement& stmt, int column) {
    // The type is tested before the value is read, because sqlite3_column_int64 would turn a NULL
    // into 0 and text into whatever number it starts with.
    if (sqlite3_column_type(stmt.handle(), column) != SQLITE_INTEGER) return std::nullopt;
    const std::int64_t days = sqlite3_column_int64(stmt.handle(), column);
    // With the limits of is_cadence, 1 and 36500 pass, while 0, -5 and 36501 come back as nullopt.
    if (!is_cadence(days)) return std::nullopt;
    return days;
}

}  // namespace

Status set_contact_cadence(Database& db, std::string_view contact_id, std::optional<std::int64_t> days,
                           std::string_view set_on) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        // Removing a cadence that isn't there deletes no row and still succeeds.
        if (!days) {
            auto stmt = Statement::prepare(conn, "DELETE FROM contact_cadence WHERE contact_id = ?1");
            if (!stmt) return std::unexpected(std::move(stmt.error()));
            if (auto ok = stmt->bind(1, contact_id); !ok) return ok;
            return stmt->run();
        }
        // The row is selected from contacts instead of being given as VALUES, so an unknown id
        // yields nothing to insert and no orphan cadence is written. For a contact that already
        // has a cadence, the conflict branch overwrites both the count and the day it was set.
        auto stmt = Statement::prepare(conn,
                                       "INSERT INTO contact_cadence (contact_id, days, set_on) SELECT id, ?2, ?3 FROM "
                                       "contacts WHERE id = ?1 ON CONFLICT(contact_id) DO UPDATE SET "
                                       "days = excluded.days, set_on = excluded.set_on");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, contact_id); !ok) return ok;
        if (auto ok = stmt->bind(2, *days); !ok) return ok;
        if (auto ok = stmt->bind(3, set_on); !ok) return ok;
        if (auto ok = stmt->run(); !ok) return ok;
        // An insert and a conflict update both count as one change, so zero can only mean that the
        // SELECT found no such contact. The count belongs to the latest statement on this
        // connection, so nothing may run in between.
        if (sqlite3_changes(conn) == 0) return std::unexpected(AppError::not_found(std::string(contact_id)));
        return {};
    });
}

Status set_tag_cadence(Database& db, std::string_view tag, std::optional<std::int64_t> days, std::string_view set_on) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        // A tag has no row of its own to check against, so unlike a contact's cadence this goes in
        // with plain VALUES and has no "not found" case.
        auto stmt = Statement::prepare(conn, days ? "INSERT INTO tag_cadence (tag, days, set_on) VALUES (?1, ?2, ?3) "
                                                    "ON CONFLICT(tag) DO UPDATE SET days = excluded.days, "
                                                    "set_on = excluded.set_on"
                                                  : "DELETE FROM tag_cadence WHERE tag = ?1");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, tag); !ok) return ok;
        // The DELETE has the single parameter ?1; binding 2 or 3 to it would fail as out of range.
        if (days) {
            if (auto ok = stmt->bind(2, *days); !ok) return ok;
            if (auto ok = stmt->bind(3, set_on); !ok) return ok;
        }
        return stmt->run();
    });
}

Result<std::vector<TagCadenceRow>> tag_cadences(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Result<std::vector<TagCadenceRow>> {
        auto stmt = Statement::prepare(conn, "SELECT tag, days, set_on FROM tag_cadence ORDER BY tag");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        std::vector<TagCadenceRow> rows;
        for (;;) {
            auto more = stmt->step();
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) return rows;
            // Checked before the row is appended, so an unusable count leaves no half-filled entry
            // behind and the tag is simply absent from the result.
            auto days = stored_days(*stmt, 1);
            if (!days) continue;
            TagCadenceRow& row = rows.emplace_back();
            read_record_text(*stmt, 0, row.tag);
            row.days = *days;
            read_record_text(*stmt, 2, row.set_on);
        }
    });
}

namespace {

// The latest interaction comes from the (contact_id, date) index, one probe
// per contact.
constexpr std::string_view kCadenceColumns =
    "SELECT c.id, c.name, c.tags, c.created_at, cc.days, cc.set_on, "
    "(SELECT MAX(i.date) FROM interactions i WHERE i.contact_id = c.id) "
    "FROM contacts c LEFT JOIN contact_cadence cc ON cc.contact_id = c.id ";

}  // namespace

// A given contact_id overrides with_tags: that contact comes back even with neither cadence nor
// tags, and an unknown id gives an empty list.
Result<std::vector<CadenceRow>> cadence_rows(Database& db, bool with_tags, std::optional<std::string_view> contact_id) {
    std::string sql(kCadenceColumns);
    if (contact_id) {
        sql += "WHERE c.id = ?1";
    } else {
        sql += with_tags ? "WHERE cc.days IS NOT NULL OR c.tags != ''" : "WHERE cc.days IS NOT NULL";
    }
    return db.with_connection([&](sqlite3* conn) -> Result<std::vector<CadenceRow>> {
        auto stmt = Statement::prepare(conn, sql);
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (contact_id) {
            if (auto ok = stmt->bind(1, *contact_id); !ok) return std::unexpected(std::move(ok.error()));
        }
        std::vector<CadenceRow> rows;
        for (;;) {
            auto more = stmt->step();
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) return rows;
            CadenceRow& row = rows.emplace_back();
            for (auto [column, field] : {std::pair{0, &row.contact_id}, std::pair{1, &row.name},
                                         std::pair{2, &row.tags}, std::pair{3, &row.created_at}})
                read_record_text(*stmt, column, *field);
            // The LEFT JOIN gives NULL here for a contact without its own cadence. The row is kept
            // either way, with days and set_on left at their defaults, since its tags may still
            // matter.
            if (auto days = stored_days(*stmt, 4)) {
                row.days = *days;
                read_record_text(*stmt, 5, row.set_on);
            }
            // MAX over no interactions is NULL, which stays nullopt, so a contact never met can be
            // told from one with an empty date.
            if (sqlite3_column_type(stmt->handle(), 6) != SQLITE_NULL) {
                read_record_text(*stmt, 6, row.last_interaction.emplace());
            }
        }
    });
}

}  // namespace kinloom::db
