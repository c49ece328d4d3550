#include "tags.hpp"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace kinloom {

namespace {

bool is_white_space(std::uint32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Length of the white-space character starting at `i`, or 0.
std::size_t white_space_at(std::string_view s, std::size_t i) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) return is_white_space(c) ? 1 : 0;
    if (c >= 0xC2 && c <= 0xDF && i + 1 < s.size()) {
        return is_white_space(((c & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu)) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF && i + 2 < s.size()) {
        std::uint32_t cp = ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
        return is_white_space(cp) ? 3 : 0;
    }
    return 0;
}

// Cheap first looks that settle most ends without decoding. White_Space
// characters start with an ASCII one or 0xC2 (U+0085, U+00A0), 0xE1 (U+1680),
// 0xE2 (U+2000 to U+205F) or 0xE3 (U+3000); their last byte is an ASCII one
// or one of 0x80-0x8A, 0x9F, 0xA0, 0xA8, 0xA9, 0xAF.
bool may_start_white_space(unsigned char c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0xC2 || (c >= 0xE1 && c <= 0xE3);
}

bool may_end_white_space(unsigned char c) {
    if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    return c <= 0x8A || c == 0x9F || c == 0xA0 || c == 0xA8 || c == 0xA9 || c == 0xAF;
}

// Start of the UTF-8 character that ends just before `end`.
std::size_t previous_start(std::string_view s, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80 && end - i < 4) --i;
    return i;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size() && may_start_white_space(static_cast<unsigned char>(text[begin]))) {
        std::size_t n = white_space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin && may_end_white_space(static_cast<unsigned char>(text[end - 1]))) {
        std::size_t start = previous_start(text, end);
        if (start < begin || white_space_at(text, start) != end - start) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::vector<TagStat> count_tags(const std::vector<std::string_view>& tag_texts) {
    std::unordered_map<std::string_view, std::int64_t> counts;
    for (std::string_view rest : tag_texts) {
        for (;;) {
            std::size_t comma = rest.find(',');
            std::string_view piece = trim_white_space(rest.substr(0, comma));
            if (!piece.empty()) ++counts[piece];
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    std::vector<TagStat> stats;
    stats.reserve(counts.size());
    for (const auto& [tag, count] : counts) stats.push_back({std::string(tag), count});
    std::stable_sort(stats.begin(), stats.end(), [](const TagStat& a, const TagStat& b) { return a.count > b.count; });
    return stats;
}

}  // namespace kinloom
