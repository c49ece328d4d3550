#pragma once

#include <string_view>

#include "../error.hpp"
#include "../json_writer.hpp"
#include "contact_search.hpp"
#include "database.hpp"

// One query over the whole notebook: contacts by name, company, position,
// tags, pinyin, phone or e-mail, and interactions by the words of their contents.
namespace kinloom::db {

// At most this many of each kind.
inline constexpr int kSearchLimit = 50;
// The longest query, in characters: the search box takes no more, and a
// longer one is refused, so no text can keep the one command worker busy.
inline constexpr std::size_t kMaxQueryChars = 200;
// Contents are searched from two characters (the pairs' index; from three,
// the trigram index); one character searches the contacts only.
inline constexpr std::size_t kContentSearchMinChars = 2;

// The query as contacts are matched: trimmed and folded (search_text.hpp);
// its pinyin (empty unless letters only); its phone digits (empty unless it
// reads as a number).
ContactQuery contact_query(std::string_view query);

// {"contacts":[{"id","name"}],"interactions":[Interaction]}: contacts in the
// contacts page's order (by name), interactions latest date first. An empty
// query finds nothing; it reads the contacts ahead, for the keystrokes to come.
Result<json_out::Encoded> search_all(Database& db, ContactSearchList& contacts, std::string_view query);

// Whether `query` (already normalised: lower-case, ü as v, no spaces) reads
// as consecutive syllables of `full` ("zhang san"), each typed as a
// non-empty prefix of itself: "zhangsan", "zs", "zhangs", "san".
bool pinyin_matches(std::string_view full, std::string_view query);

// The query as pinyin is compared: normalised and without spaces.
std::string pinyin_query(std::string_view query);

}  // namespace kinloom::db
