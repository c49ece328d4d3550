#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How search reads text, on both sides of a comparison: the contacts' fields,
// the interactions' index and the query are folded alike, so a match never
// depends on the case or width the user typed.
namespace kinloom::search_text {

// The code point starting at `text[at]` and its length in bytes; a byte that
// starts no well-formed character reads as itself, one byte long.
struct CodePoint {
    std::uint32_t value;
    std::size_t length;
};
CodePoint code_point_at(std::string_view text, std::size_t at);

// ASCII letters lower-cased; full-width ASCII (U+FF01 to U+FF5E) read as
// ASCII, lower-cased too; the ideographic space as a space.
std::uint32_t fold(std::uint32_t cp);

// `text` with every code point folded, as UTF-8.
std::string folded(std::string_view text);

// The query's digits when it reads as a phone number: at least three digits
// once spaces, dashes, brackets and a leading "+86" or "0086" are dropped,
// and nothing but those. Empty otherwise. `text` is already folded.
std::string phone_query(std::string_view text);

// Every ASCII digit of `text` (already folded), in order.
std::string digits_of(std::string_view text);

// Whether `text` (already folded) contains `query`; tags are a comma-separated
// list and match one tag at a time.
bool tags_contain(std::string_view tags, std::string_view query);

}  // namespace kinloom::search_text
