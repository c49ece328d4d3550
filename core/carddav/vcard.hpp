#pragma once

#include <string>
#include <string_view>
#include <vector>

// A vCard as its content lines. A line that is not touched is written back
// exactly as it came, folding and all, so a photo, an address or another
// program's X- property survives every round trip byte for byte.
namespace kinloom::carddav {

struct Param {
    std::string name;   // upper-case
    std::string value;  // as written, quotes removed
};

struct ContentLine {
    std::string raw;    // as received, folded as it was; empty for a line made here
    std::string group;  // "item1" of "item1.TEL", as written
    std::string name;   // upper-case
    std::vector<Param> params;
    std::string value;  // unfolded, still escaped

    // The parameter's values (comma lists split), upper-cased.
    std::vector<std::string> param_values(std::string_view param) const;
    bool has_param_value(std::string_view param, std::string_view value) const;
};

struct VCard {
    std::vector<ContentLine> lines;  // BEGIN:VCARD to END:VCARD

    // Index of the first line named `name`, or npos.
    std::size_t find(std::string_view name) const;
    // Puts a line just before END:VCARD.
    void append(ContentLine line);
};

// The first card in `text` (further cards are ignored); lines before its
// BEGIN are dropped, an unclosed card is closed. Bytes that are not UTF-8
// are read as U+FFFD, as the store reads them.
VCard parse_vcard(std::string_view text);
std::string write_vcard(const VCard& card);

ContentLine make_line(std::string name, std::string value, std::vector<Param> params = {});

// vCard text values: "\n", "\,", "\;" and "\\".
std::string unescape_text(std::string_view value);
std::string escape_text(std::string_view text);
// A structured value's pieces, split at unescaped `separator`, each unescaped.
std::vector<std::string> split_value(std::string_view value, char separator);

}  // namespace kinloom::carddav
