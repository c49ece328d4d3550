#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../error.hpp"

// The contacts as search_all reads them, folded for matching, in the contacts
// page's order, kept in memory between keystrokes: scanning the table on
// every keystroke costs tens of milliseconds at 100,000 contacts. It is read
// again whenever the store has changed since, by this connection or another.
namespace kinloom::db {

// A query as contacts are matched (see contact_query in search.hpp).
struct ContactQuery {
    std::string text;    // trimmed and folded
    std::string pinyin;  // letters only, or empty
    std::string phone;   // digits, or empty
};

class ContactSearchList {
public:
    // The rowids of the first `limit` contacts whose name, company, position,
    // e-mail or one of whose tags contains the query, whose pinyin (the user's
    // correction, else the name's own) reads as it, or whose phone's digits
    // contain its digits.
    Result<std::vector<std::int64_t>> find(sqlite3* conn, const ContactQuery& query, std::size_t limit);
    // Drops what is held, so no name stays in memory while the notebook is locked.
    void clear();

private:
    // The fields in the order they are laid out, each as an offset into text_.
    enum Field { kName, kCompany, kPosition, kTags, kEmail, kPhoneDigits, kPinyin, kFields };
    struct Entry {
        std::int64_t rowid;
        std::size_t at[kFields];  // each text preceded by its length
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
