/*
 * Appends JSON strings and integers to a string the caller owns. Both string writers copy
 * unescaped stretches in one go: run marks the first byte not yet copied, and an escape flushes
 * the stretch before it and moves run past the escaped byte. They share one table of byte actions,
 * but only the checked writer acts on multi-byte characters.
 */
#include "json_writer.hpp"

#include <array>
#include <charconv>
#include <cstdint>

#include "utf8.hpp"

namespace kinloom::json_out {

namespace {

constexpr bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// What a byte asks of the checked writer: 0 copy it, 1 escape it, 2 check
// the multi-byte character it starts.
constexpr std::array<std::uint8_t, 256> kByteAction = [] {
    std::array<std::uint8_t, 256> action{};
    for (int c = 0; c < 0x100; ++c) action[c] = needs_escape(static_cast<unsigned char>(c)) ? 1 : c >= 0x80 ? 2 : 0;
    return action;
}();

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out.append("\\\"", 2); return;
        case '\\': out.append("\\\\", 2); return;
        case '\b': out.append("\\b", 2); return;
        case '\t': out.append("\\t", 2); return;
        case '\n': out.append("\\n", 2); return;
        case '\f': out.append("\\f", 2); return;
        case '\r': out.append("\\r", 2); return;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            const char seq[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
            out.append(seq, 6);
        }
    }
}

}  // namespace

void append_string(std::string& out, std::string_view s) {
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Bytes marked 2 are copied like plain ones, so malformed UTF-8 passes through unnoticed
        // here.
        if (kByteAction[c] == 1) {
            out.append(s.data() + run, i - run);
            append_escape(out, c);
            run = i + 1;
        }
    }
    // The rest after the last escape, or the whole of s if there was none. For a"b the loop has
    // written a and \" and this adds b.
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

bool append_checked_string(std::string& out, std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        switch (kByteAction[c]) {
            case 0: ++i; continue;
            case 1:
                out.append(s.data() + run, i - run);
                append_escape(out, c);
                run = ++i;
                continue;
            default: {
                // A length of 0 ends the write at once, without the closing quote. Otherwise the
                // character is stepped over whole, so its continuation bytes are not looked up on
                // their own, and it stays in the current run.
                const std::size_t len = utf8_char_length(p + i, n - i);
                if (len == 0) return false;
                i += len;
            }
        }
    }
    out.append(s.data() + run, n - run);
    out.push_back('"');
    return true;
}

void append_int(std::string& out, std::int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room and ec needs no check.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

}  // namespace kinloom::json_out
