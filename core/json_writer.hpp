#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A streaming JSON appender. Replies are written straight into one string
// instead of through a value tree: the tree costs several times the query.
namespace kinloom::json_out {

// Appends `s` as a JSON string: quotes, reverse solidus and control
// characters escaped, everything else (non-ASCII and "/" included) as is.
void append_string(std::string& out, std::string_view s);

// append_string that also checks, on the same pass, that `s` is well-formed
// UTF-8, as the store's text reader does before anything is encoded. False,
// with `out` partly written, when it is not.
bool append_checked_string(std::string& out, std::string_view s);

void append_int(std::string& out, std::int64_t value);

inline void append_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

// A reply value already written as compact JSON: the list commands stream
// rows from the store straight into it, with no records in between.
struct Encoded {
    std::string text;
};

inline std::string quote(std::string_view s) {
    std::string out;
    append_string(out, s);
    return out;
}

}  // namespace kinloom::json_out
