/*
 * Writes a batch of contacts, relations and interactions into the store inside one transaction.
 * import_records hands the lists to an Importer, contacts first, because the foreign keys of the
 * other two refer to them. A row to be written is completed by bind_item and stepped by insert,
 * which tells a new row from an existing id and from an unknown contact. Contacts that gave no id
 * pass through DuplicateIndex before that. The first error ends the import, and leaving without a
 * commit undoes the rows written so far.
 */
#include "import.hpp"

#include <string_view>
#include <unordered_map>

#include "../tags.hpp"
#include "record_write.hpp"
#include "statement.hpp"
#include "table_sql.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

// An id that exists already is a skip, not a failure: the statements say so
// by changing nothing.
template <const auto& table>
inline constexpr auto kImportSql = fixed_text<[] {
    // Only a clash on id is passed over: a broken foreign key still fails the step, and insert
    // relies on that to report an unknown contact.
    return concat({kInsertSql<table>.view(), " ON CONFLICT(id) DO NOTHING"});
}>();
constexpr std::string_view kContactExists = "SELECT 1 FROM contacts WHERE id = ?1";
constexpr std::string_view kContactKeys = "SELECT name, phone, email FROM contacts";

// Binds an item's row, the columns it left out completed as for a new
// record. `row` outlives the step, so SQLite need not copy the strings.
template <class Record>
Status bind_item(sqlite3* conn, Statement& stmt, const ImportItem<Record>& item, Record& row) {
    constexpr const auto& table = kTableOf<Record>;
    row = completed(item.record, item.given, Writing::New);
    sqlite3_stmt* raw = stmt.handle();
    // SQLite refuses to bind to a statement that has been stepped and not reset. The old bindings
    // still point at strings just replaced in `row`, so the loop must bind every column again
    // before the next step.
    sqlite3_reset(raw);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const std::string& value = row.*table.columns[i].member;
        int rc = sqlite3_bind_text(raw, static_cast<int>(i) + 1, value.data(), static_cast<int>(value.size()),
                                   SQLITE_STATIC);
        if (rc != SQLITE_OK) return std::unexpected(sqlite_error(conn, rc));
    }
    return {};
}

// The contacts a record names (its required columns other than a contact's name).
template <class Record>
std::vector<std::string_view> named_contacts(const Record& record) {
    constexpr const auto& table = kTableOf<Record>;
    // The views point into `record` and hold only while it lives unchanged.
    std::vector<std::string_view> ids;
    for (const auto& column : table.columns)
        if (column.given == Given::Required) ids.push_back(record.*column.member);
    return ids;
}

// Steps an insert once: true when it wrote a row, false when its id existed.
// A foreign key that names no contact comes back as nullopt.
Result<std::optional<bool>> insert(sqlite3* conn, Statement& stmt) {
    int rc = sqlite3_step(stmt.handle());
    // A conflict on id also ends in SQLITE_DONE, so the change count decides: 1 for a written row,
    // 0 for an existing id. Rows that triggers write into the search indexes are not counted.
    if (rc == SQLITE_DONE) return std::optional<bool>(sqlite3_changes(conn) > 0);
    AppError error = sqlite_error(conn);
    sqlite3_reset(stmt.handle());
    if (error.code() == SQLITE_CONSTRAINT_FOREIGNKEY) return std::optional<bool>();
    return std::unexpected(std::move(error));
}

std::string at(std::size_t index, std::string_view list) {
    return "第 " + std::to_string(index + 1) + " " + std::string(list) + ": ";
}

// Contacts without an id, by name: what the duplicate rule compares.
class DuplicateIndex {
public:
    void add(std::string_view name, std::string phone, std::string email) {
        entries_[std::string(trim_white_space(name))].push_back({std::move(phone), std::move(email)});
    }

    // The name must match, and then either the phone or the e-mail; an empty value matches
    // neither. Ann with 555 repeats a stored Ann with 555 and another e-mail, but not an Ann with
    // no phone or e-mail. Two Anns who both lack phone and e-mail count as one contact.
    bool contains(std::string_view name, const std::string& phone, const std::string& email) const {
        auto found = entries_.find(std::string(trim_white_space(name)));
        if (found == entries_.end()) return false;
        for (const Entry& e : found->second) {
            if (!phone.empty() && phone == e.phone) return true;
            if (!email.empty() && email == e.email) return true;
            if (phone.empty() && email.empty() && e.phone.empty() && e.email.empty()) return true;
        }
        return false;
    }

private:
    struct Entry {
        std::string phone, email;
    };
    std::unordered_map<std::string, std::vector<Entry>> entries_;
};

Status read_existing(sqlite3* conn, DuplicateIndex& index) {
    auto stmt = Statement::prepare(conn, kContactKeys);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    for (;;) {
        auto more = stmt->step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) return {};
        auto column = [&](int c) {
            auto text = stmt->unchecked_text(c);
            return text ? *text : std::string_view();
        };
        // The views last only until the next step; the index keeps strings of its own, made during
        // this call.
        index.add(column(0), phone_key(column(1)), email_key(column(2)));
    }
}

// Which of a record's contacts is missing, for the message of a failed foreign key.
Result<std::string> missing_contact(sqlite3* conn, const std::vector<std::string_view>& ids) {
    auto stmt = Statement::prepare(conn, kContactExists);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    for (std::string_view id : ids) {
        sqlite3_reset(stmt->handle());
        if (auto ok = stmt->bind(1, id); !ok) return std::unexpected(std::move(ok.error()));
        auto found = stmt->step();
        if (!found) return std::unexpected(std::move(found.error()));
        if (!*found) return "找不到联系人 " + std::string(id);
    }
    return std::string("找不到联系人");
}

class Importer {
public:
    explicit Importer(sqlite3* conn) : conn_(conn) {}

    Status contacts(const std::vector<ImportContact>& items, ImportCounts& counts) {
        auto stmt = Statement::prepare(conn_, kImportSql<kContactsTable>.view());
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        std::optional<DuplicateIndex> seen;
        Contact row;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Contact& c = items[i].record;
            // Comes before the skips, so a blank name fails the import even when the id exists
            // already.
            if (trim_white_space(c.name).empty()) return invalid(at(i, "个联系人") + "缺少姓名");
            std::string phone = phone_key(c.phone), email = email_key(c.email);
            // Column 0 is the id. A contact that gave one is skipped only when that id exists,
            // even if its name and phone match another's.
            if (!items[i].has(0)) {
                // Read only when some contact needs the rule.
                if (!seen) {
                    seen.emplace();
                    if (auto ok = read_existing(conn_, *seen); !ok) return ok;
                }
                // Take an empty store and two contacts without id, both Ann with 555: the first
                // loads the index, is written and then added to it, so the second is found here
                // and skipped.
                if (seen->contains(c.name, phone, email)) {
                    ++counts.skipped;
                    continue;
                }
            }
            if (auto ok = bind_item(conn_, *stmt, items[i], row); !ok) return ok;
            auto wrote = insert(conn_, *stmt);
            if (!wrote) return std::unexpected(std::move(wrote.error()));
            // The contacts table has no foreign key, so the optional holds a value here.
            if (**wrote) {
                ++counts.contacts;
                // Before the index is first read, the store itself holds them.
                if (seen) seen->add(c.name, std::move(phone), std::move(email));
            } else {
                ++counts.skipped;
            }
        }
        return {};
    }

    // Relations and interactions: each written as given, else as its
    // table's fallbacks say; one that names no contact fails the import.
    template <class Record>
    Status records(const std::vector<ImportItem<Record>>& items, std::string_view measure, std::int64_t& written,
                   ImportCounts& counts) {
        constexpr const auto& table = kTableOf<Record>;
        auto stmt = Statement::prepare(conn_, kImportSql<table>.view());
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        Record row;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (auto ok = bind_item(conn_, *stmt, items[i], row); !ok) return ok;
            auto wrote = insert(conn_, *stmt);
            if (!wrote) return std::unexpected(std::move(wrote.error()));
            // An empty optional means a failed foreign key. An existing id is the false inside it,
            // which the next line counts as skipped.
            if (!*wrote) return unknown_contact(at(i, measure), named_contacts(items[i].record));
            ++(**wrote ? written : counts.skipped);
        }
        return {};
    }

private:
    static Status invalid(std::string text) { return std::unexpected(AppError::invalid(std::move(text))); }

    Status unknown_contact(std::string where, const std::vector<std::string_view>& ids) {
        auto which = missing_contact(conn_, ids);
        if (!which) return std::unexpected(std::move(which.error()));
        return invalid(std::move(where) + *which);
    }

    sqlite3* conn_;
};

}  // namespace

// Keeps ASCII digits only: "+1 (555) 010-2" becomes "15550102", and the same number without its +1
// has another key. A value without digits gives "", which the duplicate rule treats as no phone.
std::string phone_key(std::string_view phone) {
    std::string digits;
    for (char c : phone)
        if (c >= '0' && c <= '9') digits.push_back(c);
    return digits;
}

std::string email_key(std::string_view email) {
    std::string_view trimmed = trim_white_space(email);
    std::string key(trimmed);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

Result<ImportCounts> import_records(Database& db, const ImportBatch& batch, bool dry_run) {
    return db.with_connection([&](sqlite3* conn) -> Result<ImportCounts> {
        auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        ImportCounts counts;
        Importer importer(conn);
        if (auto ok = importer.contacts(batch.contacts, counts); !ok) return std::unexpected(std::move(ok.error()));
        if (auto ok = importer.records(batch.relations, "个关系", counts.relations, counts); !ok)
            return std::unexpected(std::move(ok.error()));
        if (auto ok = importer.records(batch.interactions, "条互动记录", counts.interactions, counts); !ok)
            return std::unexpected(std::move(ok.error()));
        // Checked before the commit, so a batch with an unreadable item stores nothing even when
        // the items before it went in.
        if (batch.problem) return std::unexpected(AppError::invalid(*batch.problem));
        // A dry run leaves by the transaction's rollback.
        if (!dry_run) {
            if (auto ok = transaction->commit(); !ok) return std::unexpected(std::move(ok.error()));
        }
        return counts;
    });
}

}  // namespace kinloom::db
