/*
 * Holds the local side of a CardDAV sync: the one account row, the per-card records in
 * carddav_cards, and the contacts that a sync reads and changes. sync_contacts and card_rows
 * supply the state to compare, apply_sync_step writes a batch of decisions in one transaction, and
 * save_sync_token and save_sync_outcome record how far the sync got. Contacts may be edited
 * between the reading and the writing, so a contact's updated_at as read serves as its version: a
 * write or deletion whose version no longer matches is skipped and reported, not forced.
 */
#include "carddav.hpp"

#include <set>
#include <unordered_map>

#include "../ids.hpp"
#include "avatar_color.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

// T has to be named at the call, as nothing in the argument lets the compiler deduce it.
template <class T>
Result<T> fail(AppError e) {
    return std::unexpected(std::move(e));
}

// Runs one statement whose ?N takes the Nth value as text. A nullopt is not bound, which SQLite
// treats as NULL, but it still uses up its position: {nullopt, "x"} leaves ?1 NULL and puts "x" in
// ?2. Integer columns therefore need a CAST in the SQL. The views need to live only until this
// returns.
Status run_sql(sqlite3* conn, std::string_view sql, std::initializer_list<std::optional<std::string_view>> values) {
    auto stmt = Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    int i = 1;
    for (const auto& v : values) {
        if (v) {
            if (auto ok = stmt->bind(i, *v); !ok) return ok;
        }
        ++i;
    }
    return stmt->run();
}

// Copies the text out, because SQLite's own buffer is valid only until the statement steps again
// or is finalized. NULL stays nullopt, where text_or_empty folds it into an empty string.
std::optional<std::string> optional_text(Statement& stmt, int column) {
    auto text = stmt.unchecked_text(column);
    return text ? std::optional<std::string>(std::string(*text)) : std::nullopt;
}

std::string text_or_empty(Statement& stmt, int column) { return optional_text(stmt, column).value_or(""); }

}  // namespace

// No account is a success holding an empty optional, separate from a failed read. The initializer
// below is positional, so the order of the selected columns has to match the order of the fields
// in CardDavAccount.
Result<std::optional<CardDavAccount>> carddav_account(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Result<std::optional<CardDavAccount>> {
        auto stmt = Statement::prepare(conn,
                                       "SELECT url, username, password, addressbook, sync_token, last_sync, last_error "
                                       "FROM carddav_account WHERE id = 1");
        if (!stmt) return fail<std::optional<CardDavAccount>>(std::move(stmt.error()));
        auto row = stmt->step();
        if (!row) return fail<std::optional<CardDavAccount>>(std::move(row.error()));
        if (!*row) return std::optional<CardDavAccount>();
        return std::optional<CardDavAccount>(CardDavAccount{
            text_or_empty(*stmt, 0), text_or_empty(*stmt, 1), text_or_empty(*stmt, 2), text_or_empty(*stmt, 3),
            text_or_empty(*stmt, 4), optional_text(*stmt, 5), optional_text(*stmt, 6)});
    });
}

// Saves the account and decides whether earlier sync state still applies. The address book counts
// as the same when url, username and addressbook are unchanged; a new password alone keeps the
// card records, the token and last_sync. The error text is cleared in both cases.
Status save_carddav_account(Database& db, const CardDavAccount& a) {
    auto before = carddav_account(db);
    if (!before) return std::unexpected(std::move(before.error()));
    const bool same_book = *before && (*before)->url == a.url && (*before)->username == a.username &&
                           (*before)->addressbook == a.addressbook;
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        // Card records describe what was last seen in the old address book, so they go in the same
        // transaction that replaces the account; kept, they would be compared against unrelated
        // cards.
        if (!same_book) {
            if (auto ok = run_sql(conn, "DELETE FROM carddav_cards", {}); !ok) return ok;
        }
        // An empty token goes with the emptied card table. On a first save `before` holds no
        // account, and since same_book is then false it is not dereferenced here or for last_sync
        // below.
        const std::string token = same_book ? (*before)->sync_token : std::string();
        if (auto ok =
                run_sql(conn,
                        "INSERT INTO carddav_account (id, url, username, password, addressbook, sync_token, "
                        "last_sync, last_error) VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, NULL) ON CONFLICT(id) DO "
                        "UPDATE SET url = ?1, username = ?2, password = ?3, addressbook = ?4, sync_token = ?5, "
                        "last_sync = ?6, last_error = NULL",
                        {a.url, a.username, a.sealed_password, a.addressbook, token,
                         same_book && (*before)->last_sync ? std::optional<std::string_view>(*(*before)->last_sync)
                                                           : std::nullopt});
            !ok)
            return ok;
        return transaction->commit();
    });
}

Status remove_carddav_account(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        if (auto ok = run_sql(conn, "DELETE FROM carddav_cards", {}); !ok) return ok;
        if (auto ok = run_sql(conn, "DELETE FROM carddav_account", {}); !ok) return ok;
        return transaction->commit();
    });
}

// The token and the since_token flags change together: a flag marks a card relative to the stored
// token, so a new token with old flags, or the reverse, would misdescribe the cards.
Status save_sync_token(Database& db, std::string_view token) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        if (auto ok = run_sql(conn, "UPDATE carddav_account SET sync_token = ?1", {token}); !ok) return ok;
        if (auto ok = run_sql(conn, "UPDATE carddav_cards SET since_token = 0 WHERE since_token <> 0", {}); !ok)
            return ok;
        return transaction->commit();
    });
}

// Without a last_sync the stored one is left alone and just the error changes; a nullopt
// last_error clears the error. Both texts number the error ?2, so the same value list fits either,
// and the unbound ?1 does no harm in the second.
Status save_sync_outcome(Database& db, const std::optional<std::string>& last_sync,
                         const std::optional<std::string>& last_error) {
    return db.with_connection([&](sqlite3* conn) {
        return run_sql(conn,
                       last_sync ? "UPDATE carddav_account SET last_sync = ?1, last_error = ?2"
                                 : "UPDATE carddav_account SET last_error = ?2",
                       {last_sync, last_error});
    });
}

Result<std::vector<CardRow>> card_rows(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Result<std::vector<CardRow>> {
        auto stmt =
            Statement::prepare(conn, "SELECT href, uid, contact_id, etag, base, card, since_token FROM carddav_cards");
        if (!stmt) return fail<std::vector<CardRow>>(std::move(stmt.error()));
        std::vector<CardRow> rows;
        for (;;) {
            auto more = stmt->step();
            if (!more) return fail<std::vector<CardRow>>(std::move(more.error()));
            if (!*more) return rows;
            // The etag alone keeps NULL apart from empty; the other text columns read NULL as an
            // empty string.
            rows.push_back({text_or_empty(*stmt, 0), text_or_empty(*stmt, 1), text_or_empty(*stmt, 2),
                            optional_text(*stmt, 3), text_or_empty(*stmt, 4), text_or_empty(*stmt, 5),
                            sqlite3_column_int(stmt->handle(), 6) != 0});
        }
    });
}

Result<std::vector<SyncContact>> sync_contacts(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Result<std::vector<SyncContact>> {
        // One read transaction spans the three queries, so contacts, dates and pinyin come from
        // the same moment of the store.
        auto transaction = Transaction::begin(conn, Transaction::Kind::Read);
        if (!transaction) return fail<std::vector<SyncContact>>(std::move(transaction.error()));
        std::vector<SyncContact> out;
        // Maps a contact id to its index in `out`. An index stays valid while the vector grows,
        // where a pointer or reference could dangle after a reallocation.
        std::unordered_map<std::string, std::size_t> at;
        auto contacts = Statement::prepare(
            conn,
            "SELECT id, name, phone, email, company, position, tags, notes, updated_at FROM contacts ORDER BY rowid");
        if (!contacts) return fail<std::vector<SyncContact>>(std::move(contacts.error()));
        for (;;) {
            auto more = contacts->step();
            if (!more) return fail<std::vector<SyncContact>>(std::move(more.error()));
            if (!*more) break;
            SyncContact c;
            c.contact.id = text_or_empty(*contacts, 0);
            c.contact.name = text_or_empty(*contacts, 1);
            c.contact.phone = text_or_empty(*contacts, 2);
            c.contact.email = text_or_empty(*contacts, 3);
            c.contact.company = text_or_empty(*contacts, 4);
            c.contact.position = text_or_empty(*contacts, 5);
            c.contact.tags = text_or_empty(*contacts, 6);
            c.contact.notes = text_or_empty(*contacts, 7);
            c.contact.updated_at = text_or_empty(*contacts, 8);
            // Has to come before the push_back: the move takes the id out of `c`, and out.size()
            // is the coming element's index only until it is added.
            at[c.contact.id] = out.size();
            out.push_back(std::move(c));
        }
        auto dates = Statement::prepare(conn,
                                        "SELECT contact_id, id, label, month, day, year, lunar, leap_month FROM "
                                        "contact_dates ORDER BY contact_id, created_at, rowid");
        if (!dates) return fail<std::vector<SyncContact>>(std::move(dates.error()));
        for (;;) {
            auto more = dates->step();
            if (!more) return fail<std::vector<SyncContact>>(std::move(more.error()));
            if (!*more) break;
            auto found = at.find(text_or_empty(*dates, 0));
            // A date whose contact_id matches no contact just read is passed over, not treated as
            // an error; the pinyin loop does the same.
            if (found == at.end()) continue;
            sqlite3_stmt* s = dates->handle();
            ContactDate d;
            d.contact_id = found->first;
            d.id = text_or_empty(*dates, 1);
            d.label = text_or_empty(*dates, 2);
            d.month = sqlite3_column_int(s, 3);
            d.day = sqlite3_column_int(s, 4);
            // The year is optional, and reading a NULL as an integer would give year 0.
            if (sqlite3_column_type(s, 5) != SQLITE_NULL) d.year = sqlite3_column_int(s, 5);
            d.lunar = sqlite3_column_int(s, 6) != 0;
            d.leap_month = sqlite3_column_int(s, 7) != 0;
            out[found->second].dates.push_back(std::move(d));
        }
        auto pinyin = Statement::prepare(conn, "SELECT contact_id, full FROM contact_pinyin");
        if (!pinyin) return fail<std::vector<SyncContact>>(std::move(pinyin.error()));
        for (;;) {
            auto more = pinyin->step();
            if (!more) return fail<std::vector<SyncContact>>(std::move(more.error()));
            if (!*more) break;
            auto found = at.find(text_or_empty(*pinyin, 0));
            if (found != at.end()) out[found->second].pinyin = text_or_empty(*pinyin, 1);
        }
        return out;
    });
}

// Applies contact writes, deletions, card records and dropped cards in that order, all in one
// transaction; an error returns before the commit. A version conflict is not an error: the
// contact's id goes into outcome.skipped and the rest of the step goes on. Card records come after
// the contacts because they depend on which of those were skipped.
Result<StepOutcome> apply_sync_step(Database& db, const SyncStep& step) {
    return db.with_connection([&](sqlite3* conn) -> Result<StepOutcome> {
        auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
        if (!transaction) return fail<StepOutcome>(std::move(transaction.error()));
        StepOutcome outcome;
        std::set<std::string> skipped_cards;
        const std::string now = now_timestamp();
        // ?10 is the updated_at the caller read. If the contact was edited or deleted since, no
        // row matches and the newer state stands.
        auto update = Statement::prepare(conn,
                                         "UPDATE contacts SET name = ?2, phone = ?3, email = ?4, company = ?5, "
                                         "position = ?6, tags = ?7, notes = ?8, updated_at = ?9 "
                                         "WHERE id = ?1 AND updated_at = ?10");
        // Shares numbers ?1 to ?9 with the update so that one value array serves both; ?9 fills
        // created_at and updated_at alike. An id that already exists changes nothing and is
        // reported as skipped.
        auto insert = Statement::prepare(conn,
                                         "INSERT INTO contacts (id, name, phone, email, company, position, tags, "
                                         "notes, avatar_color, created_at, updated_at) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?11, ?9, ?9) "
                                         "ON CONFLICT(id) DO NOTHING");
        if (!update) return fail<StepOutcome>(std::move(update.error()));
        if (!insert) return fail<StepOutcome>(std::move(insert.error()));
        for (const ContactWrite& w : step.contacts) {
            const Contact& c = w.contact;
            Statement& stmt = w.create ? *insert : *update;
            // Both statements are reused across the loop, and SQLite refuses to bind to one that
            // has been stepped and not reset.
            sqlite3_reset(stmt.handle());
            const std::string& color = random_avatar_color();
            const std::string_view values[] = {c.id,   c.name,  c.phone, c.email,      c.company, c.position,
                                               c.tags, c.notes, now,     c.updated_at, color};
            // The count is the highest parameter number, not how many appear in the text. The
            // update gives 10, so the colour is left out; the insert gives 11, so ?10 is bound too
            // although its SQL doesn't use it.
            const int count = sqlite3_bind_parameter_count(stmt.handle());
            for (int i = 0; i < count; ++i)
                if (auto ok = stmt.bind(i + 1, values[i]); !ok) return fail<StepOutcome>(std::move(ok.error()));
            if (auto ok = stmt.run(); !ok) return fail<StepOutcome>(std::move(ok.error()));
            // Has to follow the run directly, as another statement on this connection would
            // replace the count.
            if (sqlite3_changes(conn) == 0) {
                outcome.skipped.push_back(c.id);
                // Remembers the card so that its record isn't advanced below. Otherwise the record
                // would claim a state the contact never took on.
                if (!w.card_href.empty()) skipped_cards.insert(w.card_href);
                continue;
            }
            // Absent dates mean leave the stored ones alone, while an empty list removes them. A
            // given list replaces the old set entirely, and each date gets a fresh id.
            if (!w.dates) continue;
            if (auto ok = run_sql(conn, "DELETE FROM contact_dates WHERE contact_id = ?1", {c.id}); !ok)
                return fail<StepOutcome>(std::move(ok.error()));
            for (const ContactDate& d : *w.dates) {
                const std::string year = d.year ? std::to_string(*d.year) : std::string();
                // The numbers travel as text through run_sql and are cast back to integers; a
                // missing year stays NULL through its CAST. Temporaries such as new_id() live
                // until the end of this full expression, long enough for the call.
                auto ok = run_sql(conn,
                                  "INSERT INTO contact_dates (id, contact_id, label, month, day, year, lunar, "
                                  "leap_month, created_at) VALUES (?1, ?2, ?3, CAST(?4 AS INTEGER), CAST(?5 AS "
                                  "INTEGER), CAST(?6 AS INTEGER), CAST(?7 AS INTEGER), CAST(?8 AS INTEGER), ?9)",
                                  {new_id(), c.id, d.label, std::to_string(d.month), std::to_string(d.day),
                                   d.year ? std::optional<std::string_view>(year) : std::nullopt, d.lunar ? "1" : "0",
                                   d.leap_month ? "1" : "0", now});
                if (!ok) return fail<StepOutcome>(std::move(ok.error()));
            }
        }
        for (const auto& [c, href] : step.deletions) {
            // The same version check as for updates. The card record goes only if the contact
            // really went; after a skipped deletion it stays, still tying the contact to its card.
            if (auto ok = run_sql(conn, "DELETE FROM contacts WHERE id = ?1 AND updated_at = ?2", {c.id, c.updated_at});
                !ok)
                return fail<StepOutcome>(std::move(ok.error()));
            if (sqlite3_changes(conn) == 0) {
                outcome.skipped.push_back(c.id);
            } else if (auto ok = run_sql(conn, "DELETE FROM carddav_cards WHERE href = ?1", {href}); !ok) {
                return fail<StepOutcome>(std::move(ok.error()));
            }
        }
        for (const CardRow& r : step.cards) {
            if (skipped_cards.count(r.href)) continue;
            auto ok =
                run_sql(conn,
                        "INSERT OR REPLACE INTO carddav_cards (href, uid, contact_id, etag, base, card, since_token) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, CAST(?7 AS INTEGER))",
                        {r.href, r.uid, r.contact_id, r.etag ? std::optional<std::string_view>(*r.etag) : std::nullopt,
                         r.base, r.card, r.since_token ? "1" : "0"});
            if (!ok) return fail<StepOutcome>(std::move(ok.error()));
        }
        // Runs last, so an href listed both here and in step.cards ends up without a record.
        for (const std::string& href : step.dropped_cards) {
            if (auto ok = run_sql(conn, "DELETE FROM carddav_cards WHERE href = ?1", {href}); !ok)
                return fail<StepOutcome>(std::move(ok.error()));
        }
        if (auto ok = transaction->commit(); !ok) return fail<StepOutcome>(std::move(ok.error()));
        // The skipped list is handed out only after the commit succeeds, so it describes changes
        // that are really in the store.
        return outcome;
    });
}

}  // namespace kinloom::db
