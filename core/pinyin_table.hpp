#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The Chinese characters' pinyin as the document reads names, generated from
// pinyin-pro (pinyin_table.cpp); name_pinyin.hpp reads names by it.
namespace kinloom::pinyin_table {

// Code points first..last, all of the Han script.
struct CodeRun {
    std::uint32_t first, last;
};
// The syllables of `count` code points from `first`, at readings()[offset]:
// indexes into syllables(), 0 for none.
struct ReadingBlock {
    std::uint32_t first, count, offset;
};
// A character read otherwise as a family name (曾 zeng, 单 shan).
struct Surname {
    std::uint32_t code_point;
    std::uint16_t syllable;
};
// A two-character family name (欧阳) and its syllables; 0, 0 when it is
// read character by character.
struct Compound {
    std::uint32_t first, second;
    std::uint16_t first_syllable, second_syllable;
};

// Each list sorted by code point.
std::span<const CodeRun> han_runs();
std::span<const std::string_view> syllables();
std::span<const ReadingBlock> reading_blocks();
std::span<const std::uint16_t> readings();
std::span<const Surname> surnames();
std::span<const Compound> compounds();

}  // namespace kinloom::pinyin_table
