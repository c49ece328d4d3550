#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <string_view>

// Values other tools wrote that are not valid text: read them anyway, so one
// bad value never hides the rest of the notebook. The stored bytes are left
// as they are until the user saves that record.
namespace kinloom::db {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Appends `bytes` with U+FFFD in place of each ill-formed sequence (each
// maximal ill-formed part, as Unicode recommends).
void append_lossy_utf8(std::string& out, std::string_view bytes);

// Column `column` of the current row as text: NULL is empty text, any other
// value its text with U+FFFD for what is not UTF-8. Sets `repaired` when a
// character had to be replaced.
std::string lossy_column_text(sqlite3_stmt* stmt, int column, bool& repaired);

}  // namespace kinloom::db
