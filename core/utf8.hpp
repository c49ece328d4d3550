#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kinloom {

// Length of the well-formed UTF-8 character that starts at p[0], a byte of
// 0x80 or above, with `left` bytes available; 0 when it is not well formed
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF,
// or cut short).
inline std::size_t utf8_char_length(const unsigned char* p, std::size_t left) {
    const unsigned c = p[0];
    auto continuation = [&](std::size_t k) { return (p[k] & 0xC0) == 0x80; };
    // Three-byte characters first: Chinese text is made of them.
    if ((c & 0xF0) == 0xE0) {
        if (left < 3 || ((p[1] ^ 0x80) | (p[2] ^ 0x80)) >= 0x40) return 0;
        if (c == 0xE0 ? p[1] < 0xA0 : c == 0xED && p[1] >= 0xA0) return 0;
        return 3;
    }
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && continuation(1) ? 2 : 0;
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90)) return 0;
        return 4;
    }
    return 0;
}

// Offset of the first byte that starts no well-formed character, or npos.
inline std::size_t utf8_error_offset(std::span<const std::uint8_t> s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = utf8_char_length(s.data() + i, s.size() - i);
        if (len == 0) return i;
        i += len;
    }
    return std::string_view::npos;
}

// Characters in well-formed UTF-8: the bytes that start one.
inline std::size_t utf8_char_count(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Appends code point `cp` as UTF-8.
inline void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace kinloom
