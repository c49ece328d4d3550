/*
 * Spells the Han characters of a name as pinyin syllables separated by single spaces, using the
 * lookup tables of pinyin_table. name_pinyin first collects the Han characters, then tries the
 * start of the name as a two-character compound, then as a single surname, and reads what remains
 * character by character. The lookups are binary searches, so the tables must stay sorted by code
 * point.
 */
#include "name_pinyin.hpp"

#include <algorithm>
#include <vector>

#include "pinyin_table.hpp"
#include "search_text.hpp"
#include "utf8.hpp"

namespace kinloom {

namespace {

std::string_view syllable(std::uint16_t index) { return pinyin_table::syllables()[index]; }

// A character not listed as a surname falls back to its ordinary reading, so the result is empty
// only when the reading found is empty too.
std::string_view surname_reading(char32_t cp) {
    const auto list = pinyin_table::surnames();
    const auto found = std::lower_bound(list.begin(), list.end(), cp,
                                        [](const pinyin_table::Surname& s, char32_t c) { return s.code_point < c; });
    if (found != list.end() && found->code_point == cp) return syllable(found->syllable);
    return character_reading(cp);
}

// The table must be ordered by first character, then by second, to match this comparison. Null
// means the pair is not listed.
const pinyin_table::Compound* compound_of(char32_t first, char32_t second) {
    const auto list = pinyin_table::compounds();
    const auto found =
        std::lower_bound(list.begin(), list.end(), std::pair{first, second},
                         [](const pinyin_table::Compound& c, std::pair<char32_t, char32_t> key) {
                             return c.first < key.first || (c.first == key.first && c.second < key.second);
                         });
    return found != list.end() && found->first == first && found->second == second ? &*found : nullptr;
}

void append_syllable(std::string& out, std::string_view text) {
    if (!out.empty()) out.push_back(' ');
    out.append(text);
}

// A Han character's syllable, or the character itself when it has none.
void append_character(std::string& out, char32_t cp) {
    const std::string_view read = character_reading(cp);
    if (!out.empty()) out.push_back(' ');
    if (read.empty())
        append_utf8(out, cp);
    else
        out.append(read);
}

}  // namespace

bool is_han(char32_t cp) {
    const auto runs = pinyin_table::han_runs();
    // upper_bound gives the first run starting after cp, so only the run before it can hold cp.
    // With runs 10-20 and 30-40, 25 lands on the first run and fails 25 <= 20.
    const auto after = std::upper_bound(runs.begin(), runs.end(), cp,
                                        [](char32_t c, const pinyin_table::CodeRun& r) { return c < r.first; });
    return after != runs.begin() && cp <= (after - 1)->last;
}

// Finds the last block starting at or before cp, then uses the distance into it as an index. With
// first 100, count 5 and offset 40, code point 103 takes readings()[43], while 105 is past the
// block and gives an empty view.
std::string_view character_reading(char32_t cp) {
    const auto blocks = pinyin_table::reading_blocks();
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), cp,
                                        [](char32_t c, const pinyin_table::ReadingBlock& b) { return c < b.first; });
    if (after == blocks.begin()) return {};
    const pinyin_table::ReadingBlock& block = *(after - 1);
    if (cp - block.first >= block.count) return {};
    return syllable(pinyin_table::readings()[block.offset + (cp - block.first)]);
}

// Characters that are not Han are left out, so a name without any gives an empty string. Surname
// readings apply only when the very first character is Han.
std::string name_pinyin(std::string_view name) {
    std::vector<char32_t> han;  // the name's Han characters; first_is_han says whether it starts with one
    bool first_is_han = false;
    char32_t second = 0;
    for (std::size_t i = 0, n = 0; i < name.size(); ++n) {
        const search_text::CodePoint cp = search_text::code_point_at(name, i);
        i += cp.length;
        const bool hanzi = is_han(cp.value);
        if (n == 0) first_is_han = hanzi;
        if (n == 1) second = cp.value;
        if (hanzi) han.push_back(cp.value);
    }
    std::string out;
    std::size_t from = 0;
    if (first_is_han) {
        // The two characters must be adjacent in the name itself: in "李·明" second is the dot while
        // han[1] is 明, so no compound is looked up.
        const pinyin_table::Compound* compound =
            han.size() > 1 && han[1] == second ? compound_of(han[0], second) : nullptr;
        if (compound && compound->first_syllable != 0) {
            append_syllable(out, syllable(compound->first_syllable));
            append_syllable(out, syllable(compound->second_syllable));
            // A compound listed with first_syllable 0 takes neither branch: from stays 0 and both
            // characters get their ordinary readings, without the surname lookup.
            from = 2;
        } else if (!compound && !surname_reading(han[0]).empty()) {
            append_syllable(out, surname_reading(han[0]));
            from = 1;
        }
    }
    for (std::size_t k = from; k < han.size(); ++k) append_character(out, han[k]);
    return out;
}

}  // namespace kinloom
