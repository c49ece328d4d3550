/*
 * Folds text to one case and width, and applies the phone and tag rules to text already folded.
 * folded reads the input one character at a time through code_point_at and fold, so it has to run
 * before phone_query, digits_of or tags_contain, which look only for ASCII digits and punctuation.
 * Nothing is kept between calls.
 */
#include "search_text.hpp"

#include "utf8.hpp"

namespace kinloom::search_text {

// `at` must be below text.size(), since the first byte is read unchecked.
CodePoint code_point_at(std::string_view text, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    if (p[0] < 0x80) return {p[0], 1};
    const std::size_t length = utf8_char_length(p, text.size() - at);
    if (length == 0) return {p[0], 1};
    // The mask drops the length marker from the lead byte. For 中 (E4 B8 AD), 0x7F >> 3 is 0x0F,
    // leaving 4; adding six bits twice gives 0x138, then 0x4E2D.
    std::uint32_t cp = p[0] & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (p[k] & 0x3Fu);
    return {cp, length};
}

std::uint32_t fold(std::uint32_t cp) {
    // Must come before the letter test: full-width Ａ (U+FF21) becomes 0x41 here and is then
    // lower-cased to a.
    if (cp >= 0xFF01 && cp <= 0xFF5E) cp -= 0xFF01 - 0x21;
    if (cp == 0x3000) return ' ';
    if (cp >= 'A' && cp <= 'Z') return cp + ('a' - 'A');
    return cp;
}

std::string folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Most text is ASCII or Chinese: only the full-width block (EF BC, EF BD)
        // and the ideographic space (E3 80 80) change among the multi-byte ones.
        if (c < 0x80) {
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : static_cast<char>(c));
            ++i;
            continue;
        }
        const CodePoint cp = code_point_at(text, i);
        const std::uint32_t f = fold(cp.value);
        // Copying the source bytes also keeps a malformed byte as it was; encoding its value would
        // turn one byte into two.
        if (f == cp.value)
            out.append(text.substr(i, cp.length));
        else
            append_utf8(out, f);
        i += cp.length;
    }
    return out;
}

std::string phone_query(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '-' && c != '(' && c != ')') kept.push_back(c);
    std::string_view rest = kept;
    // At most one prefix goes, and the length is checked after it: "+86 555-12" gives "55512",
    // while "+86 12" gives nothing.
    if (rest.starts_with("+86"))
        rest.remove_prefix(3);
    else if (rest.starts_with("0086"))
        rest.remove_prefix(4);
    if (rest.size() < 3) return {};
    for (char c : rest)
        if (c < '0' || c > '9') return {};
    return std::string(rest);
}

std::string digits_of(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c >= '0' && c <= '9') out.push_back(c);
    return out;
}

bool tags_contain(std::string_view tags, std::string_view query) {
    std::size_t start = 0;
    // With <=, an empty list or a trailing comma still yields one empty piece, so an empty query
    // always matches. A query holding a comma never does.
    while (start <= tags.size()) {
        std::size_t end = tags.find(',', start);
        if (end == std::string_view::npos) end = tags.size();
        if (tags.substr(start, end - start).find(query) != std::string_view::npos) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace kinloom::search_text
