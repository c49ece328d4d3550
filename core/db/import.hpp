#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../error.hpp"
#include "../records.hpp"
#include "database.hpp"

// Many records written at once, in one transaction: what the import brings in.
namespace kinloom::db {

// An item in the record form of the list commands, and which of its
// columns it gave: the others are written as their table's fallback says
// (a new id, now, the default). An id given as "" counts as not given.
template <class Record>
struct ImportItem {
    Record record;
    std::bitset<kTableOf<Record>.columns.size()> given;

    bool has(std::size_t column) const { return given.test(column); }
};

using ImportContact = ImportItem<Contact>;
using ImportRelation = ImportItem<Relation>;
using ImportInteraction = ImportItem<Interaction>;

// The lists as read, in order. When an item could not be read, the lists
// stop before it and `problem` says what was wrong: every earlier item is
// still checked against the store first, so the first problem in order wins.
struct ImportBatch {
    std::vector<ImportContact> contacts;
    std::vector<ImportRelation> relations;
    std::vector<ImportInteraction> interactions;
    std::optional<std::string> problem;
};

struct ImportCounts {
    std::int64_t contacts = 0;
    std::int64_t relations = 0;
    std::int64_t interactions = 0;
    std::int64_t skipped = 0;
};

// Writes the batch in one transaction, or nothing at all: the first invalid
// item rolls everything back with an error naming its list and position.
// Items whose id exists, and contacts without id that duplicate an existing
// or earlier contact, are skipped and counted. A dry run does the same work
// and rolls back, so its counts are exactly those a real run would give.
Result<ImportCounts> import_records(Database& db, const ImportBatch& batch, bool dry_run);

// The duplicate rule's keys: digits only for a phone, ASCII-lower-cased for
// an e-mail, each trimmed.
std::string phone_key(std::string_view phone);
std::string email_key(std::string_view email);

}  // namespace kinloom::db
