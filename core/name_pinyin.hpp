#pragma once

#include <string>
#include <string_view>

// A name's pinyin as the document computes it, from the same readings
// (pinyin_table.hpp), so the core searches every contact by pinyin however
// it was made: by the window, kinloom-cmd or an import.
namespace kinloom {

// The syllables of the name's Chinese characters, lower-case, ü as v,
// separated by spaces ("zhang san"). A leading family name is read as one
// (曾 zeng, 欧阳 ou yang); a character without a reading stands for itself;
// Latin letters, digits and symbols give none.
std::string name_pinyin(std::string_view name);

// A Han character's own syllable ("" when it has none), and whether the code
// point is of the Han script at all.
std::string_view character_reading(char32_t cp);
bool is_han(char32_t cp);

}  // namespace kinloom
