#include "lossy_text.hpp"

#include "../utf8.hpp"

namespace kinloom::db {

namespace {

// How many bytes from p[0] form the longest start of a well-formed sequence
// (at least 1): the part one U+FFFD stands for.
std::size_t ill_formed_length(const unsigned char* p, std::size_t left) {
    const unsigned c = p[0];
    unsigned low = 0x80;
    unsigned high = 0xBF;
    std::size_t need;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    std::size_t n = 1;
    while (n <= need && n < left && p[n] >= low && p[n] <= high) {
        ++n;
        low = 0x80;
        high = 0xBF;
    }
    return n;
}

}  // namespace

void append_lossy_utf8(std::string& out, std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t run = 0;
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        if (std::size_t len = utf8_char_length(p + i, n - i); len != 0) {
            i += len;
            continue;
        }
        out.append(bytes.data() + run, i - run);
        out += kReplacementCharacter;
        i += ill_formed_length(p + i, n - i);
        run = i;
    }
    out.append(bytes.data() + run, n - run);
}

std::string lossy_column_text(sqlite3_stmt* stmt, int column, bool& repaired) {
    // NULL reads as empty text and a number as its digits: nothing is lost,
    // so only a replaced character counts as a repair.
    if (sqlite3_column_type(stmt, column) == SQLITE_NULL) return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const std::string_view bytes(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
    std::string out;
    out.reserve(bytes.size());
    append_lossy_utf8(out, bytes);
    if (out != bytes) repaired = true;
    return out;
}

}  // namespace kinloom::db
