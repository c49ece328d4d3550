#pragma once

#include <optional>
#include <string>
#include <string_view>

// Keys given twice in one object of a request. JSON leaves their meaning
// open: one parser keeps the last, another reads both, so the same request
// could import different data by the path it came. Such a request is refused.
namespace kinloom {

// The text every path refuses it with: "参数中有重复的键: <key>".
std::string duplicate_key_message(std::string_view key);

// The first key that appears twice in one object of `json` (decoded), at any
// depth; nothing when there is none. One pass, linear in the text; text that
// is not JSON gives nothing here and is left to the parser to refuse.
std::optional<std::string> duplicate_key(std::string_view json);

}  // namespace kinloom
