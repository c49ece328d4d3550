#include "import.hpp"

#include <string_view>
#include <unordered_map>

#include "../duplicate_rule.hpp"
#include "../ids.hpp"
#include "../tags.hpp"
#include "avatar_color.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

// An id that exists already is a skip, not a failure: the statements say so
// by changing nothing.
constexpr std::string_view kInsertContact =
    "INSERT INTO contacts (id, name, phone, email, company, position, tags, notes, avatar_color, created_at, "
    "updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11) ON CONFLICT(id) DO NOTHING";
constexpr std::string_view kInsertRelation =
    "INSERT INTO relations (id, from_contact_id, to_contact_id, relation_type, label, notes, created_at) "
    "VALUES (?1,?2,?3,?4,?5,?6,?7) ON CONFLICT(id) DO NOTHING";
constexpr std::string_view kInsertInteraction =
    "INSERT INTO interactions (id, contact_id, interaction_type, content, date, created_at) "
    "VALUES (?1,?2,?3,?4,?5,?6) ON CONFLICT(id) DO NOTHING";
constexpr std::string_view kContactExists = "SELECT 1 FROM contacts WHERE id = ?1";
constexpr std::string_view kContactKeys = "SELECT name, phone, email FROM contacts";

// The strings outlive each step, so SQLite need not copy them.
Status bind_all(sqlite3* conn, Statement& stmt, std::initializer_list<std::string_view> values) {
    sqlite3_stmt* raw = stmt.handle();
    sqlite3_reset(raw);
    int index = 1;
    for (std::string_view v : values) {
        int rc = sqlite3_bind_text(raw, index++, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        if (rc != SQLITE_OK) return std::unexpected(sqlite_error(conn, rc));
    }
    return {};
}

// Steps an insert once: true when it wrote a row, false when its id existed.
// A foreign key that names no contact comes back as nullopt.
Result<std::optional<bool>> insert(sqlite3* conn, Statement& stmt) {
    int rc = sqlite3_step(stmt.handle());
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
        entries_[name_key(name)].push_back({std::move(phone), std::move(email)});
    }

    bool contains(std::string_view name, const std::string& phone, const std::string& email) const {
        auto found = entries_.find(name_key(name));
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
        index.add(column(0), phone_key(column(1)), email_key(column(2)));
    }
}

// Which of a record's contacts is missing, for the message of a failed foreign key.
Result<std::string> missing_contact(sqlite3* conn, std::initializer_list<std::string_view> ids) {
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
        auto stmt = Statement::prepare(conn_, kInsertContact);
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        std::optional<DuplicateIndex> seen;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ImportContact& c = items[i];
            if (trim_white_space(c.name).empty()) return invalid(at(i, "个联系人") + "缺少姓名");
            std::string phone = phone_key(c.phone), email = email_key(c.email);
            if (!c.id) {
                // Read only when some contact needs the rule.
                if (!seen) {
                    seen.emplace();
                    if (auto ok = read_existing(conn_, *seen); !ok) return ok;
                }
                if (seen->contains(c.name, phone, email)) {
                    ++counts.skipped;
                    continue;
                }
            }
            const std::string id = c.id ? *c.id : new_id();
            const std::string now = c.created_at && c.updated_at ? std::string() : now_timestamp();
            const std::string& created = c.created_at ? *c.created_at : now;
            const std::string& updated = c.updated_at ? *c.updated_at : created;
            const std::string& color = c.avatar_color ? *c.avatar_color : random_avatar_color();
            if (auto ok = bind_all(
                    conn_, *stmt,
                    {id, c.name, c.phone, c.email, c.company, c.position, c.tags, c.notes, color, created, updated});
                !ok)
                return ok;
            auto wrote = insert(conn_, *stmt);
            if (!wrote) return std::unexpected(std::move(wrote.error()));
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

    Status relations(const std::vector<ImportRelation>& items, ImportCounts& counts) {
        auto stmt = Statement::prepare(conn_, kInsertRelation);
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ImportRelation& r = items[i];
            const std::string id = r.id ? *r.id : new_id();
            const std::string now = r.created_at ? std::string() : now_timestamp();
            if (auto ok = bind_all(
                    conn_, *stmt,
                    {id, r.from_contact_id, r.to_contact_id, r.relation_type ? *r.relation_type : kDefaultRelationType,
                     r.label, r.notes, r.created_at ? *r.created_at : now});
                !ok)
                return ok;
            auto wrote = insert(conn_, *stmt);
            if (!wrote) return std::unexpected(std::move(wrote.error()));
            if (!*wrote) return unknown_contact(at(i, "个关系"), {r.from_contact_id, r.to_contact_id});
            ++(**wrote ? counts.relations : counts.skipped);
        }
        return {};
    }

    Status interactions(const std::vector<ImportInteraction>& items, ImportCounts& counts) {
        auto stmt = Statement::prepare(conn_, kInsertInteraction);
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const ImportInteraction& x = items[i];
            const std::string id = x.id ? *x.id : new_id();
            const std::string now = x.created_at && x.date ? std::string() : now_timestamp();
            const std::string& created = x.created_at ? *x.created_at : now;
            if (auto ok =
                    bind_all(conn_, *stmt,
                             {id, x.contact_id, x.interaction_type ? *x.interaction_type : kDefaultInteractionType,
                              x.content, x.date ? *x.date : now, created});
                !ok)
                return ok;
            auto wrote = insert(conn_, *stmt);
            if (!wrote) return std::unexpected(std::move(wrote.error()));
            if (!*wrote) return unknown_contact(at(i, "条互动记录"), {x.contact_id});
            ++(**wrote ? counts.interactions : counts.skipped);
        }
        return {};
    }

private:
    static Status invalid(std::string text) { return std::unexpected(AppError::invalid(std::move(text))); }

    Status unknown_contact(std::string where, std::initializer_list<std::string_view> ids) {
        auto which = missing_contact(conn_, ids);
        if (!which) return std::unexpected(std::move(which.error()));
        return invalid(std::move(where) + *which);
    }

    sqlite3* conn_;
};

}  // namespace

Result<ImportCounts> import_records(Database& db, const ImportBatch& batch, bool dry_run) {
    return db.with_connection([&](sqlite3* conn) -> Result<ImportCounts> {
        auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        ImportCounts counts;
        Importer importer(conn);
        if (auto ok = importer.contacts(batch.contacts, counts); !ok) return std::unexpected(std::move(ok.error()));
        if (auto ok = importer.relations(batch.relations, counts); !ok) return std::unexpected(std::move(ok.error()));
        if (auto ok = importer.interactions(batch.interactions, counts); !ok)
            return std::unexpected(std::move(ok.error()));
        if (batch.problem) return std::unexpected(AppError::invalid(*batch.problem));
        // A dry run leaves by the transaction's rollback.
        if (!dry_run) {
            if (auto ok = transaction->commit(); !ok) return std::unexpected(std::move(ok.error()));
        }
        return counts;
    });
}

}  // namespace kinloom::db
