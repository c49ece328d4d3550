/*
 * Appends JSON strings and integers to a caller's buffer without building a document first. Bytes
 * from 0x80 up are copied unchanged, so the output is valid JSON only if the input is valid UTF-8.
 */
#include "json_writer.hpp"

#include <charconv>

namespace kinloom::json_out {

namespace {

constexpr bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void append_escape(std::string& out, unsigned char c) {
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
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
    // Start of the stretch not yet copied; plain bytes are appended in one piece when an escape or
    // the end is reached.
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (needs_escape(c)) {
            out.append(s.data() + run, i - run);
            append_escape(out, c);
            run = i + 1;
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

void append_int(std::string& out, std::int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

}  // namespace kinloom::json_out
