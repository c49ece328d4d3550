#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../records.hpp"
#include "../reminder_records.hpp"
#include "database.hpp"

// The address-book account and, per card, what the last sync agreed with
// the server. The sync itself lives in carddav/; these are its reads and
// its all-or-nothing writes.
namespace kinloom::db {

struct CardDavAccount {
    std::string url;
    std::string username;
    std::string sealed_password;  // under the data key, never the password itself
    std::string addressbook;      // the address book's href
    std::string sync_token;
    std::optional<std::string> last_sync;
    std::optional<std::string> last_error;
};

Result<std::optional<CardDavAccount>> carddav_account(Database& db);
// A different server, user or address book starts afresh: the card table
// and the token are emptied.
Status save_carddav_account(Database& db, const CardDavAccount& account);
// The account and the card table go; the contacts stay.
Status remove_carddav_account(Database& db);
// The new token, and every card's since_token mark cleared, at once.
Status save_sync_token(Database& db, std::string_view token);
Status save_sync_outcome(Database& db, const std::optional<std::string>& last_sync,
                         const std::optional<std::string>& last_error);

struct CardRow {
    std::string href;  // as the server spells it
    std::string uid;
    std::string contact_id;
    std::optional<std::string> etag;  // none: the card is still to be made on the server
    std::string base;                 // the mapped fields as of the last sync, as JSON
    std::string card;                 // the card's text as last received (or sent)
    // Written after the saved token. A server lists what changed between the
    // token's state and now, so a card made after the token and deleted
    // since is in neither: the next listing must name a marked card, or it is gone.
    bool since_token = false;
};

Result<std::vector<CardRow>> card_rows(Database& db);

// A contact as the sync sees it: its record, its dates and its pinyin.
struct SyncContact {
    Contact contact;
    std::vector<ContactDate> dates;
    std::string pinyin;
};

Result<std::vector<SyncContact>> sync_contacts(Database& db);

// One step of a sync, written whole or not at all. A contact changed or
// deleted since the sync read it (its updated_at no longer matches) is left
// alone, and so is its card row: the step reports it in `skipped`.
struct ContactWrite {
    Contact contact;                                // updated_at: the value read; empty for a new contact
    std::optional<std::vector<ContactDate>> dates;  // replaces the contact's dates when given
    bool create = false;
    std::string card_href;  // the card row that belongs with it, if any
};

struct SyncStep {
    std::vector<ContactWrite> contacts;
    // Contacts deleted (id and updated_at as read) with their card rows.
    std::vector<std::pair<Contact, std::string>> deletions;
    std::vector<CardRow> cards;  // inserted or replaced
    std::vector<std::string> dropped_cards;
};

struct StepOutcome {
    std::vector<std::string> skipped;  // contact ids
};

Result<StepOutcome> apply_sync_step(Database& db, const SyncStep& step);

}  // namespace kinloom::db
