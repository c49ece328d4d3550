#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../error.hpp"

// The contacts as search_all reads them (name, company, tags and pinyin, in
// the contacts page's order), kept in memory between keystrokes: scanning the
// table on every keystroke costs tens of milliseconds at 100,000 contacts.
// It is read again whenever the store has changed since, by this connection
// or another.
namespace kinloom::db {

class ContactSearchList {
public:
    // The rowids of the first `limit` contacts whose name (or, when `whole`,
    // company or tags) contains `query`, or whose pinyin reads as `pinyin`.
    Result<std::vector<std::int64_t>> find(sqlite3* conn, std::string_view query, std::string_view pinyin, bool whole,
                                           std::size_t limit);
    // Drops what is held, so no name stays in memory while the notebook is locked.
    void clear();

private:
    struct Entry {
        std::int64_t rowid;
        std::size_t name, company, tags, pinyin;  // offsets into text_, each text preceded by its length
    };
    Status refresh(sqlite3* conn);
    std::string_view text_at(std::size_t at) const;

    std::vector<Entry> entries_;
    std::string text_;
    sqlite3* conn_ = nullptr;
    std::int64_t total_changes_ = -1;
    std::int64_t data_version_ = -1;
};

}  // namespace kinloom::db
