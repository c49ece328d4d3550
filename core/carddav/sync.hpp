#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string>

#include "../db/database.hpp"
#include "client.hpp"

// One two-way sync of the notebook with an address book. It is one unit
// that can stop anywhere: each step agreed with the server is written at
// once, with what the card table needs to know it was done, and the token is
// saved only after the server's changes are all in, so the next sync
// finishes the work without doing any of it twice.
namespace kinloom::carddav {

struct SyncCounts {
    std::int64_t created_local = 0;
    std::int64_t created_remote = 0;
    std::int64_t updated_local = 0;
    std::int64_t updated_remote = 0;
    std::int64_t deleted_local = 0;
    std::int64_t deleted_remote = 0;
    std::int64_t conflicts = 0;  // people with a field changed differently on both sides
};

// `book` is the address book's URL; `token` the one saved by the last sync.
// `go_on` is asked before each step: false (the notebook was locked) ends
// the sync there, with what was done so far kept.
std::expected<SyncCounts, std::string> sync_address_book(
    Database& db, DavClient& client, const std::string& book, const std::string& token,
    const std::function<bool()>& go_on = [] { return true; });

}  // namespace kinloom::carddav
