/*
 * Stores, lists and deletes the dates kept for contacts. Each public function does its work inside
 * one with_connection call, preparing a statement there and passing any database error straight
 * back. Writes go through bind_date and reads through read_date, which both rely on a fixed
 * numbering, of parameters in one and of result columns in the other, so the SQL texts and these
 * helpers must change together. Rows that read_date finds unusable are dropped from the lists
 * without an error.
 */
#include "contact_dates.hpp"

#include "../ids.hpp"
#include "rows.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

// The step result is the answer: true when a row came back, false when the id matches none.
Result<bool> contact_exists(sqlite3* conn, std::string_view id) {
    auto stmt = Statement::prepare(conn, "SELECT 1 FROM contacts WHERE id = ?1");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, id); !ok) return std::unexpected(std::move(ok.error()));
    return stmt->step();
}

// Parameters 1 to 8 have the same meaning in the INSERT and the UPDATE of save_contact_date, so
// one binder serves both. The binds in the braces all run before the loop looks at the first
// result; the earliest failure is the one returned.
Status bind_date(Statement& stmt, const ContactDate& d) {
    for (auto ok : {stmt.bind(1, d.id), stmt.bind(2, d.contact_id), stmt.bind(3, d.label),
                    stmt.bind(4, std::int64_t{d.month}), stmt.bind(5, std::int64_t{d.day}),
                    stmt.bind(7, std::int64_t{d.lunar}), stmt.bind(8, std::int64_t{d.leap_month})}) {
        if (!ok) return ok;
    }
    // The year is optional and bound apart from the rest: a date without one is stored as NULL,
    // which read_date turns back into an empty optional.
    if (d.year) return stmt.bind(6, std::int64_t{*d.year});
    if (sqlite3_bind_null(stmt.handle(), 6) != SQLITE_OK)
        return std::unexpected(sqlite_error(sqlite3_db_handle(stmt.handle())));
    return {};
}

// Columns: id, contact_id, label, month, day, year, lunar, leap_month.
// False for a row whose numbers no date has (a store changed by other
// means): it is left out, as if it were not there.
Result<bool> read_date(Statement& stmt, ContactDate& d) {
    for (auto [column, field] : {std::pair{0, &d.id}, std::pair{1, &d.contact_id}, std::pair{2, &d.label}})
        read_record_text(stmt, column, *field);
    std::int64_t numbers[4]{};
    for (int i = 0; i < 4; ++i) {
        // Column 5, the year, may be NULL and is read separately below, so the index jumps over
        // it: i = 0, 1, 2, 3 gives columns 3, 4, 6, 7.
        const int column = i < 2 ? 3 + i : 4 + i;  // month, day, lunar, leap_month
        // The type is checked before the value is fetched, because SQLite would otherwise convert
        // text or NULL to a number, such as 0, without complaint.
        if (sqlite3_column_type(stmt.handle(), column) != SQLITE_INTEGER) return false;
        numbers[i] = sqlite3_column_int64(stmt.handle(), column);
    }
    auto within = [](std::int64_t n, std::int64_t low, std::int64_t high) { return n >= low && n <= high; };
    // Ranges are tested on the 64-bit values, before the casts below narrow them to 32 bits and
    // could make a huge number look valid.
    if (!within(numbers[0], 1, 12) || !within(numbers[1], 1, 31) || !within(numbers[2], 0, 1) ||
        !within(numbers[3], 0, 1))
        return false;
    d.month = static_cast<std::int32_t>(numbers[0]);
    d.day = static_cast<std::int32_t>(numbers[1]);
    d.lunar = numbers[2] != 0;
    d.leap_month = numbers[3] != 0;
    d.year.reset();
    if (sqlite3_column_type(stmt.handle(), 5) != SQLITE_NULL) {
        if (sqlite3_column_type(stmt.handle(), 5) != SQLITE_INTEGER) return false;
        const std::int64_t year = sqlite3_column_int64(stmt.handle(), 5);
        if (!within(year, 1, 9999)) return false;
        d.year = static_cast<std::int32_t>(year);
    }
    return true;
}

// read_date addresses these by position, so the order matters as much as the names.
constexpr std::string_view kDateColumns = "id, contact_id, label, month, day, year, lunar, leap_month";

}  // namespace

Status save_contact_date(Database& db, const ContactDate& date, bool create) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        // Checked first so that a missing contact is reported under the contact's id, while a
        // missing date is reported further down under its own.
        auto exists = contact_exists(conn, date.contact_id);
        if (!exists) return std::unexpected(std::move(exists.error()));
        if (!*exists) return std::unexpected(AppError::not_found(date.contact_id));
        auto stmt = Statement::prepare(
            conn, create ? "INSERT INTO contact_dates (id, contact_id, label, month, day, year, lunar, leap_month, "
                           "created_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)"
                         : "UPDATE contact_dates SET contact_id=?2, label=?3, month=?4, day=?5, year=?6, lunar=?7, "
                           "leap_month=?8 WHERE id=?1");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = bind_date(*stmt, date); !ok) return ok;
        // Only the INSERT has a ninth parameter. An update leaves created_at alone, so an edited
        // date keeps its place in the contact's list.
        if (create) {
            if (auto ok = stmt->bind(9, now_timestamp()); !ok) return ok;
        }
        if (auto ok = stmt->run(); !ok) return ok;
        // SQLite counts rows matched by the WHERE clause, even when the new values equal the old
        // ones, so zero means that no date has this id.
        if (!create && sqlite3_changes(conn) == 0) return std::unexpected(AppError::not_found(date.id));
        return {};
    });
}

Result<std::vector<ContactDate>> contact_dates_of(Database& db, std::optional<std::string_view> contact_id) {
    return db.with_connection([&](sqlite3* conn) -> Result<std::vector<ContactDate>> {
        auto stmt = Statement::prepare(conn, "SELECT " + std::string(kDateColumns) + " FROM contact_dates" +
                                                 (contact_id ? " WHERE contact_id = ?1 ORDER BY created_at, id"
                                                             : " ORDER BY contact_id, created_at, id"));
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (contact_id) {
            if (auto ok = stmt->bind(1, *contact_id); !ok) return std::unexpected(std::move(ok.error()));
        }
        std::vector<ContactDate> dates;
        for (;;) {
            auto more = stmt->step();
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) return dates;
            // The row is read directly into a new last element; when it proves unusable, that
            // half-filled element is taken off again.
            auto usable = read_date(*stmt, dates.emplace_back());
            if (!usable) return std::unexpected(std::move(usable.error()));
            if (!*usable) dates.pop_back();
        }
    });
}

// Deleting an id that has no row succeeds too, as the number of changed rows is not looked at.
Status delete_contact_date(Database& db, std::string_view id) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto stmt = Statement::prepare(conn, "DELETE FROM contact_dates WHERE id = ?1");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, id); !ok) return ok;
        return stmt->run();
    });
}

Result<std::vector<NamedDate>> all_contact_dates(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Result<std::vector<NamedDate>> {
        // The first eight columns repeat the order of kDateColumns, with the name added at index
        // 8. The inner join leaves out a date whose contact is absent, and no order is promised.
        auto stmt = Statement::prepare(conn,
                                       "SELECT d.id, d.contact_id, d.label, d.month, d.day, d.year, d.lunar, "
                                       "d.leap_month, c.name FROM contact_dates d JOIN contacts c ON c.id = "
                                       "d.contact_id");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        std::vector<NamedDate> dates;
        for (;;) {
            auto more = stmt->step();
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) return dates;
            NamedDate& row = dates.emplace_back();
            auto usable = read_date(*stmt, row.date);
            if (!usable) return std::unexpected(std::move(usable.error()));
            if (!*usable) {
                dates.pop_back();
                // `row` refers to the element just removed, so the name must not be read into it.
                continue;
            }
            read_record_text(*stmt, 8, row.name);
        }
    });
}

}  // namespace kinloom::db
