#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../error.hpp"
#include "../records.hpp"
#include "database.hpp"

// Many records written at once, in one transaction: what the import brings in.
namespace kinloom::db {

// The record forms of the list commands; the optional fields are made as
// the create commands make them when absent.
struct ImportContact {
    std::optional<std::string> id;
    std::string name, phone, email, company, position, tags, notes;
    std::optional<std::string> avatar_color, created_at, updated_at;
};

struct ImportRelation {
    std::optional<std::string> id;
    std::string from_contact_id, to_contact_id;
    std::optional<std::string> relation_type;
    std::string label, notes;
    std::optional<std::string> created_at;
};

struct ImportInteraction {
    std::optional<std::string> id;
    std::string contact_id;
    std::optional<std::string> interaction_type;
    std::string content;
    std::optional<std::string> date, created_at;
};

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

}  // namespace kinloom::db
