#pragma once

#include <string>
#include <vector>

#include "../error.hpp"
#include "database.hpp"

// Each contact's pinyin as the document computed it or the user corrected it.
namespace kinloom::db {

struct PinyinEntry {
    std::string contact_id;
    std::string full;      // lower-case syllables separated by spaces, ü as v: "lv xiao"
    std::string initials;  // one letter per syllable: "lx"
    bool corrected = false;
};

// Saves every entry in one transaction, replacing what a contact had. An
// entry for a contact that no longer exists (deleted while the document was
// computing it) is skipped. Letters are stored lower-case, ü as v.
Status save_pinyin(Database& db, const std::vector<PinyinEntry>& entries);

// Every stored entry, by contact id.
Result<std::vector<PinyinEntry>> get_pinyin(Database& db);

// The text as stored and searched: ASCII letters lower-cased, ü and Ü as v.
std::string normalize_pinyin(std::string_view text);

}  // namespace kinloom::db
