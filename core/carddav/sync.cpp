/*
 * Brings the notebook's contacts and one address book on a server into line, in both directions.
 * Sync::run asks the server what changed, loads the stored card rows and contacts, pulls the
 * server's changes into the notebook, saves the token, loads again and pushes local changes out. A
 * card row ties an href to a contact and holds the last ETag, the card text and the base, the
 * fields both sides last agreed on; comparing each side with the base tells who changed what.
 * Database changes gather in a SyncStep and are written by apply() in portions.
 */
#include "sync.hpp"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "../dates.hpp"
#include "../db/carddav.hpp"
#include "../duplicate_rule.hpp"
#include "../ids.hpp"
#include "card_fields.hpp"
#include "merge.hpp"
#include "url.hpp"

namespace kinloom::carddav {

namespace {

using db::CardRow;
using db::SyncContact;
using Failure = std::unexpected<std::string>;

// Serves both as the number of cards fetched at once and as the point where a step is written: 250
// wanted cards are fetched as 100, 100 and 50.
constexpr std::size_t kStepSize = 100;
constexpr int kWriteAttempts = 3;
constexpr std::string_view kUnnamed = "未命名";
constexpr std::string_view kStopped = "笔记本已锁定，同步已停止";

// A date without a year gets year 0 here; contact_dates turns 0 back into no year.
CardFields local_fields(const SyncContact& c) {
    CardFields f;
    f.name = c.contact.name;
    f.phone = c.contact.phone;
    f.email = c.contact.email;
    f.company = c.contact.company;
    f.position = c.contact.position;
    f.tags = split_tags(c.contact.tags);
    f.notes = c.contact.notes;
    for (const ContactDate& d : c.dates)
        add_date(f, {d.label, d.year.value_or(0), d.month, d.day, d.lunar, d.leap_month});
    return f;
}

std::string base_text(const CardFields& f) { return fields_to_json(f).dump(); }

// The arguments make the parser return a discarded value for broken text instead of throwing.
CardFields base_of(const CardRow& row) { return fields_from_json(nlohmann::json::parse(row.base, nullptr, false)); }

// Empty when the card has no UID line; callers then do without one or use the contact's id.
std::string uid_of(std::string_view card) {
    VCard parsed = parse_vcard(card);
    std::size_t at = parsed.find("UID");
    return at == std::string::npos ? std::string() : unescape_text(parsed.lines[at].value);
}

std::vector<ContactDate> contact_dates(const CardFields& f, const std::string& contact_id) {
    std::vector<ContactDate> out;
    for (const CardDate& d : dates_of(f)) {
        std::optional<int> year = d.year ? std::optional<int>(d.year) : std::nullopt;
        // A date from a card that date_problem objects to is left out, so one bad date doesn't
        // stop the rest of the contact.
        if (dates::date_problem(d.month, d.day, year, d.lunar, d.leap_month)) continue;
        out.push_back({{}, contact_id, d.label, d.month, d.day, year, d.lunar, d.leap_month});
    }
    return out;
}

// `target` written over a contact as read: only what differs is replaced, so
// a phone kept in its own spelling or tags in their own order stay as typed.
db::ContactWrite contact_write(const SyncContact* current, const CardFields& target, const std::string& id,
                               const std::string& href) {
    db::ContactWrite w;
    w.card_href = href;
    w.create = current == nullptr;
    // Starts from the contact as read, so whatever a card has no field for is carried through the
    // write unchanged.
    if (current) w.contact = current->contact;
    Contact& c = w.contact;
    c.id = id;
    const CardFields now = current ? local_fields(*current) : CardFields{};
    // A contact is never left without a name: an emptied one keeps its current name, and a new one
    // gets the placeholder.
    c.name = target.name.empty() ? (current ? c.name : std::string(kUnnamed)) : target.name;
    if (!current || !same_phone(target.phone, now.phone)) c.phone = target.phone;
    if (!current || !same_email(target.email, now.email)) c.email = target.email;
    c.company = target.company;
    c.position = target.position;
    if (!current || !same_tags(target.tags, now.tags)) c.tags = join_tags(target.tags);
    c.notes = target.notes;
    // Dates are handed over as a complete list, and only for a new contact or when some date
    // differs.
    if (!current || target.dates != now.dates) w.dates = contact_dates(target, id);
    return w;
}

// Good for a single run, as the counts and skipped_ are never reset. go_on_ is a reference, so the
// caller's function must outlive the object.
class Sync {
public:
    Sync(Database& db, DavClient& client, const std::string& book, const std::function<bool()>& go_on)
        : db_(db), client_(client), book_(book), go_on_(go_on) {}

    std::expected<SyncCounts, std::string> run(const std::string& token) {
        auto answer = client_.changes_since(book_, token);
        if (!answer) return Failure(answer.error());
        if (auto ok = load(); !ok) return Failure(ok.error());
        if (auto ok = pull(*answer); !ok) return Failure(ok.error());
        // Every change the server listed is in: the token read before our own
        // writes is the one to start from next time (our writes come back
        // then with the ETags already known, and are not fetched).
        if (!skipped_) {
            if (auto ok = db::save_sync_token(db_, answer->token); !ok) return Failure(ok.error().message());
        }
        // The pull has changed contacts, ETags and bases in the database, and the push decides by
        // comparing exactly these. The reload also invalidates the pointers in by_name_, which the
        // push doesn't use.
        if (auto ok = load(); !ok) return Failure(ok.error());
        if (auto ok = push(); !ok) return Failure(ok.error());
        // Counted from a set of contact ids, so a person in conflict during both the pull and the
        // push counts once.
        counts_.conflicts = static_cast<std::int64_t>(conflicted_.size());
        return counts_;
    }

private:
    using Status = std::expected<void, std::string>;

    // Both reads must succeed before the maps are cleared. Every row claims its contact id, even
    // if that contact is no longer in the notebook; such a row is how a local deletion is
    // recognised.
    Status load() {
        auto rows = db::card_rows(db_);
        if (!rows) return Failure(rows.error().message());
        auto contacts = db::sync_contacts(db_);
        if (!contacts) return Failure(contacts.error().message());
        rows_.clear();
        claimed_.clear();
        for (CardRow& r : *rows) {
            claimed_.insert(r.contact_id);
            // The key is made before the row is moved into the map, as the move may empty r.href.
            std::string key = href_key(r.href);
            rows_.emplace(std::move(key), std::move(r));
        }
        contacts_.clear();
        for (SyncContact& c : *contacts) {
            std::string id = c.contact.id;
            contacts_.emplace(std::move(id), std::move(c));
        }
        return {};
    }

    // The pointer leads into contacts_ and is valid until the next load().
    const SyncContact* contact(const std::string& id) const {
        auto it = contacts_.find(id);
        return it == contacts_.end() ? nullptr : &it->second;
    }

    // An empty step costs no database call. After a successful write the step is cleared, so
    // callers can go on filling the same object.
    Status apply(db::SyncStep& step) {
        if (step.contacts.empty() && step.deletions.empty() && step.cards.empty() && step.dropped_cards.empty())
            return {};
        auto outcome = db::apply_sync_step(db_, step);
        if (!outcome) return Failure(outcome.error().message());
        // Something in the step was not written. run() then leaves the old token in place, so the
        // next sync hears of the same server changes again.
        if (!outcome->skipped.empty()) skipped_ = true;
        step = {};
        return {};
    }

    // ---- the server's changes into the notebook ----

    Status pull(const SyncAnswer& answer) {
        std::vector<std::string> wanted;
        std::unordered_set<std::string> listed;
        for (const auto& [href, etag] : answer.changed) {
            std::string key = href_key(href);
            listed.insert(key);
            auto row = rows_.find(key);
            // A card whose ETag is already stored needs no fetching; that covers our own earlier
            // writes as well as cards applied by a run that broke off.
            if (row == rows_.end() || row->second.etag != etag) wanted.push_back(href);
        }
        std::vector<std::string> removed = answer.removed;
        std::unordered_set<std::string> named = listed;
        for (const std::string& href : answer.removed) named.insert(href_key(href));
        // Finds cards that vanished without being named. In a full answer, absence alone means
        // removal. In a partial one it counts just for rows with since_token, which push_change
        // sets: they were written after the token was read, so the server should list them now if
        // they still exist. Rows without an ETag are skipped, as their card is still to be made.
        for (const auto& [key, row] : rows_)
            if (row.etag && !named.count(key) && (answer.full || row.since_token)) removed.push_back(row.href);
        // Has to follow load(), whose contacts it points to, and precede take_remote, which pairs
        // through it.
        build_pairing_index();
        for (std::size_t start = 0; start < wanted.size(); start += kStepSize) {
            // Stopping here loses nothing: earlier batches are already in the database, and since
            // the token isn't saved, the next run gets the same list and skips those by ETag.
            if (!go_on_()) return Failure(std::string(kStopped));
            std::vector<std::string> batch(
                wanted.begin() + static_cast<std::ptrdiff_t>(start),
                wanted.begin() + static_cast<std::ptrdiff_t>(std::min(wanted.size(), start + kStepSize)));
            auto cards = client_.fetch(book_, batch);
            if (!cards) return Failure(cards.error());
            std::unordered_set<std::string> got;
            db::SyncStep step;
            for (FetchedCard& card : *cards) {
                got.insert(href_key(card.href));
                take_remote(card, step);
            }
            // A card that was listed but did not come back from the fetch was removed in between.
            for (const std::string& href : batch)
                if (!got.count(href_key(href))) take_removed(href, step);
            if (auto ok = apply(step); !ok) return ok;
        }
        db::SyncStep step;
        for (const std::string& href : removed) {
            take_removed(href, step);
            // step.contacts is not counted because take_removed never adds to it.
            if (step.deletions.size() + step.cards.size() + step.dropped_cards.size() >= kStepSize) {
                if (auto ok = apply(step); !ok) return ok;
            }
        }
        return apply(step);
    }

    // Only contacts without a card are candidates for pairing.
    void build_pairing_index() {
        by_name_.clear();
        for (const auto& [id, c] : contacts_)
            if (!claimed_.count(id)) by_name_[name_key(c.contact.name)].push_back(&c);
    }

    // A card new to the notebook: the contact it is, by UID, then by the duplicate rule.
    const SyncContact* pair_for(const std::string& uid, const CardFields& remote) {
        // push() uses the contact's id as the UID of a card it creates, so this finds the contact
        // again even if the row for that card was never stored.
        if (!uid.empty() && !claimed_.count(uid))
            if (const SyncContact* c = contact(uid)) return c;
        auto found = by_name_.find(name_key(remote.name));
        if (found == by_name_.end()) return nullptr;
        const PersonKeys keys = person_keys(remote.name, remote.phone, remote.email);
        for (const SyncContact* c : found->second) {
            // The index was built before the pull began; a contact may have been paired with
            // another card since.
            if (claimed_.count(c->contact.id)) continue;
            if (same_person(keys, person_keys(c->contact.name, c->contact.phone, c->contact.email))) return c;
        }
        return nullptr;
    }

    // Takes one fetched card into the step. A known card is merged against its stored base, a new
    // one is paired with a contact or becomes one. If the contact was deleted here but the card
    // was edited there, the code falls through to the creation below and the person returns under
    // the old id.
    void take_remote(FetchedCard& card, db::SyncStep& step) {
        const CardFields remote = read_card(parse_vcard(card.text));
        const std::string key = href_key(card.href);
        auto known = rows_.find(key);
        CardRow row;
        const SyncContact* local = nullptr;
        CardFields base;
        if (known != rows_.end()) {
            row = known->second;
            base = base_of(row);
            local = contact(row.contact_id);
            if (!local && same_fields(base, remote)) {
                // Deleted here, and the card's own fields unchanged: the delete
                // goes to the server with the card's new ETag.
                row.etag = card.etag;
                row.card = card.text;
                step.cards.push_back(std::move(row));
                return;
            }
        } else {
            row.href = card.href;
            row.uid = uid_of(card.text);
            local = pair_for(row.uid, remote);
            row.contact_id = local ? local->contact.id : new_id();
            // Claimed at once, so that a second card in the same pull can't be paired with this
            // contact. The base stays empty for a new card, which makes the merge fill gaps from
            // either side.
            claimed_.insert(row.contact_id);
        }
        row.etag = card.etag;
        row.card = card.text;
        // The base becomes what the server has, not the merged result. If the card changed the
        // phone and the notebook the company, the base holds the new phone and the old company, so
        // the push sees the company differ and sends it.
        row.base = base_text(remote);
        if (!local) {
            step.contacts.push_back(contact_write(nullptr, remote, row.contact_id, row.href));
            ++counts_.created_local;
        } else {
            MergeOutcome merged = merge_fields(base, local_fields(*local), remote);
            if (merged.conflict) conflicted_.insert(local->contact.id);
            // Name and notes are also compared exactly, so that a difference in their spelling is
            // written whatever same_fields makes of it.
            if (!same_fields(merged.fields, local_fields(*local)) || merged.fields.notes != local->contact.notes ||
                merged.fields.name != local->contact.name) {
                step.contacts.push_back(contact_write(local, merged.fields, row.contact_id, row.href));
                ++counts_.updated_local;
            }
        }
        step.cards.push_back(std::move(row));
    }

    // Handles a card gone from the server. An unknown href needs nothing, and if the contact is
    // gone too, only the row is dropped. A contact that still equals the base is deleted; one
    // edited since keeps its row without an ETag, which makes push_change create the card anew
    // from the old card text.
    void take_removed(const std::string& href, db::SyncStep& step) {
        auto known = rows_.find(href_key(href));
        if (known == rows_.end()) return;
        CardRow row = known->second;
        const SyncContact* local = contact(row.contact_id);
        if (!local) {
            step.dropped_cards.push_back(row.href);
            return;
        }
        if (same_fields(base_of(row), local_fields(*local))) {
            step.deletions.emplace_back(local->contact, row.href);
            ++counts_.deleted_local;
            return;
        }
        // Changed here since: the edit wins, and the card is made again.
        row.etag.reset();
        step.cards.push_back(std::move(row));
    }

    // ---- the notebook's changes to the server ----

    Status push() {
        db::SyncStep step;
        auto flush = [&]() -> Status {
            if (step.contacts.size() + step.cards.size() + step.dropped_cards.size() + step.deletions.size() >=
                kStepSize)
                return apply(step);
            return {};
        };
        // Works on copies, because push_change and push_delete alter the row they are given while
        // rows_ stays as loaded.
        std::vector<CardRow> rows;
        rows.reserve(rows_.size());
        for (const auto& [key, row] : rows_) rows.push_back(row);
        for (CardRow& row : rows) {
            const SyncContact* local = contact(row.contact_id);
            if (!go_on_()) {
                (void)apply(step);
                // The step was written first, even though the run ends: the server has already
                // accepted those cards, and their new ETags must not be lost. The result of that
                // write is ignored in favour of the reason for stopping.
                return Failure(std::string(kStopped));
            }
            Status ok = local ? push_change(row, *local, step) : push_delete(row, step);
            if (!ok) {
                (void)apply(step);
                return ok;
            }
            if (auto ok2 = flush(); !ok2) return ok2;
        }
        const std::string book_path = as_collection(href_key(book_));
        for (const auto& [id, c] : contacts_) {
            // What remains are contacts with no card. Their row has no ETag and an empty base, so
            // push_change treats them as cards to create.
            if (claimed_.count(id)) continue;
            CardRow row;
            row.href = book_path + encode_segment(id) + ".vcf";
            row.uid = id;
            row.contact_id = id;
            row.base = base_text(CardFields{});
            if (!go_on_()) {
                (void)apply(step);
                return Failure(std::string(kStopped));
            }
            Status ok = push_change(row, c, step);
            if (!ok) {
                (void)apply(step);
                return ok;
            }
            if (auto ok2 = flush(); !ok2) return ok2;
        }
        return apply(step);
    }

    // Writes the contact's fields over its card: If-Match the ETag agreed, or
    // If-None-Match for a card still to be made; on 412 the card is read
    // again, merged, and the write tried again.
    Status push_change(CardRow& row, const SyncContact& local, db::SyncStep& step) {
        CardFields fields = local_fields(local);
        CardFields base = base_of(row);
        const bool create = !row.etag;
        // Only an existing card can be left alone; one without an ETag has to be made even if the
        // fields equal the base.
        if (!create && same_fields(fields, base)) return {};
        std::optional<std::size_t> pending;  // this contact's write in `step`, once a merge changed it
        std::string pinyin = local.pinyin;
        for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
            // A card keeps the UID it came with; the contact's id is used when there is none.
            const std::string uid = row.uid.empty() ? local.contact.id : row.uid;
            std::string text = write_card(row.card, fields, {uid, pinyin, rev_now()});
            auto answer = client_.put(book_, row.href, text, row.etag);
            if (!answer) return Failure(answer.error());
            if (answer->status != 412) {
                if (answer->etag.empty()) {
                    // No ETag: the server may have changed the card; read it back.
                    auto back = client_.get(book_, row.href);
                    if (!back) return Failure(back.error());
                    if (*back) {
                        answer->etag = (*back)->etag;
                        text = (*back)->text;
                    }
                }
                // Read from the final text, since the server may have stored the card with another
                // UID.
                row.uid = uid_of(text);
                // If the ETag is still unknown, none is stored. The next push then tries to create
                // the card, is answered 412 if it exists, and goes on by reading and merging it.
                row.etag = answer->etag.empty() ? std::optional<std::string>() : answer->etag;
                row.card = std::move(text);
                row.base = base_text(fields);
                row.since_token = true;
                claimed_.insert(row.contact_id);
                ++(create ? counts_.created_remote : counts_.updated_remote);
                step.cards.push_back(row);
                return {};
            }
            auto fresh = client_.get(book_, row.href);
            if (!fresh) return Failure(fresh.error());
            // The card was deleted between the write and the read, so the next attempt creates it.
            if (!*fresh) {
                row.etag.reset();
                continue;
            }
            const CardFields remote = read_card(parse_vcard((*fresh)->text));
            // A card being created has no agreed version to compare with, so the merge uses an
            // empty base: gaps are filled, and real differences count as conflicts.
            MergeOutcome merged = merge_fields(create ? CardFields{} : base, fields, remote);
            if (merged.conflict) conflicted_.insert(local.contact.id);
            if (!same_fields(merged.fields, fields)) {
                // Always against the contact as read, so the step's check of
                // its updated_at still holds.
                db::ContactWrite write = contact_write(&local, merged.fields, row.contact_id, row.href);
                // A later round replaces the earlier write of this contact, so the step holds one
                // write for it and the count rises once. An index is kept because push_back may
                // move the elements.
                if (pending) {
                    step.contacts[*pending] = std::move(write);
                } else {
                    pending = step.contacts.size();
                    step.contacts.push_back(std::move(write));
                    ++counts_.updated_local;
                }
            }
            row.etag = (*fresh)->etag;
            row.card = (*fresh)->text;
            row.uid = uid_of(row.card);
            // The version just read is the starting point for the next round, so only what changes
            // after it counts as a remote edit.
            base = remote;
            fields = merged.fields;
            // The merge came out equal to the card on the server: there is nothing to send, and
            // recording the new ETag and base is enough.
            if (same_fields(fields, remote)) {
                row.base = base_text(remote);
                claimed_.insert(row.contact_id);
                step.cards.push_back(row);
                return {};
            }
        }
        return Failure(cannot_connect("通讯录中的联系人一直在变，稍后再试"));
    }

    // Removes the card of a contact deleted here. Without an ETag there is no card to remove, and
    // dropping the row is enough.
    Status push_delete(CardRow& row, db::SyncStep& step) {
        if (!row.etag) {
            step.dropped_cards.push_back(row.href);
            return {};
        }
        for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
            auto answer = client_.remove(book_, row.href, *row.etag);
            if (!answer) return Failure(answer.error());
            if (*answer != 412) {
                // A card that was already gone is a success too, but is not counted as deleted by
                // this run.
                if (*answer != 404 && *answer != 410) ++counts_.deleted_remote;
                step.dropped_cards.push_back(row.href);
                return {};
            }
            auto fresh = client_.get(book_, row.href);
            if (!fresh) return Failure(fresh.error());
            if (!*fresh) {
                step.dropped_cards.push_back(row.href);
                return {};
            }
            const CardFields remote = read_card(parse_vcard((*fresh)->text));
            row.etag = (*fresh)->etag;
            row.card = (*fresh)->text;
            // If the fields still equal the base, the card changed in something the notebook
            // doesn't hold; the loop then tries the delete again with the new ETag.
            if (!same_fields(remote, base_of(row))) {
                // Edited there since: the edit wins, the person comes back here.
                row.base = base_text(remote);
                step.contacts.push_back(contact_write(nullptr, remote, row.contact_id, row.href));
                step.cards.push_back(row);
                ++counts_.created_local;
                return {};
            }
        }
        return Failure(cannot_connect("通讯录中的联系人一直在变，稍后再试"));
    }

    Database& db_;
    DavClient& client_;
    std::string book_;
    const std::function<bool()>& go_on_;
    std::unordered_map<std::string, CardRow> rows_;  // by href_key
    std::unordered_map<std::string, SyncContact> contacts_;
    std::unordered_set<std::string> claimed_;  // contact ids with a card
    // Points into contacts_, so it must be rebuilt after a load() before it is used again.
    std::unordered_map<std::string, std::vector<const SyncContact*>> by_name_;
    std::set<std::string> conflicted_;
    SyncCounts counts_;
    bool skipped_ = false;
};

}  // namespace

// go_on is asked before each batch fetched and each card pushed; once it returns false, the sync
// ends with an error, and what was already applied stays.
std::expected<SyncCounts, std::string> sync_address_book(Database& db, DavClient& client, const std::string& book,
                                                         const std::string& token, const std::function<bool()>& go_on) {
    return Sync(db, client, book, go_on).run(token);
}

}  // namespace kinloom::carddav
