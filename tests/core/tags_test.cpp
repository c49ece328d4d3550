/*
 * Pins down how tag text is trimmed and counted. The trimming tests take mixed runs of white space
 * first, then single characters and close neighbours that must stay. The counting tests pass in
 * comma-separated tag texts and read the tallies, by lookup where the order of the result is not
 * under test.
 */
#include "tags.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kinloom {
namespace {

TEST(TagsTest, TrimsEveryUnicodeWhiteSpaceCharacter) {
    const std::pair<std::string, std::string> cases[] = {
        {" \t\n\v\f\rVIP \t", "VIP"},
        {"\u3000朋友\u3000", "朋友"},
        {"\u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205fx\u205f", "x"},
        {"a b", "a b"},
        {"\u200bzero-width\u200b", "\u200bzero-width\u200b"},  // not White_Space
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(trim_white_space(in), out) << in;
}

TEST(TagsTest, TrimsEachWhiteSpaceCharacterAloneAtEitherEndAndNothingElse) {
    const char* white[] = {"\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00a0", "\u1680",
                           "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
                           "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000"};
    for (const char* w : white) {
        EXPECT_EQ(trim_white_space(std::string(w) + "标签" + w), "标签") << w;
        EXPECT_EQ(trim_white_space(std::string(w) + "x" + w + w), "x") << w;
    }
    // Neighbours that share a first or last byte with a white-space character.
    const char* kept[] = {"\u0084", "\u00a1", "\u1681", "\u200b", "\u2030",
                          "\u205e", "\u3001", "\u4e00", "\u4e0a", "\u00c0"};
    // U+3001 is E3 80 81 in UTF-8 and U+3000 is E3 80 80, so a trimmer that compared single bytes
    // would cut such characters apart.
    for (const char* k : kept) {
        const std::string text = std::string(k) + "x" + k;
        EXPECT_EQ(trim_white_space(text), text) << k;
    }
}

// Gives 0 for a tag that is not listed, so a missing tag shows as a wrong count and `end()` is not
// dereferenced.
std::int64_t count_of(const std::vector<TagStat>& stats, const std::string& tag) {
    auto it = std::find_if(stats.begin(), stats.end(), [&](const TagStat& s) { return s.tag == tag; });
    return it == stats.end() ? 0 : it->count;
}

TEST(TagsTest, CountsOccurrencesHighestFirst) {
    // VIP occurs 1 + 1 + 2 times: repeats within one text count, and the empty piece between two
    // commas does not.
    auto stats = count_tags({"朋友,同事,VIP", "朋友, 同事, VIP", "VIP,,VIP"});
    ASSERT_EQ(stats.size(), 3u);
    EXPECT_EQ(stats[0], (TagStat{"VIP", 4}));
    // These two tie at 2, so they are looked up by name and their order stays open.
    EXPECT_EQ(count_of(stats, "朋友"), 2);
    EXPECT_EQ(count_of(stats, "同事"), 2);
}

TEST(TagsTest, OnlyAsciiCommaSeparatesAndCaseMatters) {
    // The full-width comma is part of the tag. The last text holds only white space between its
    // commas and adds nothing, which leaves three tags.
    auto stats = count_tags({"朋友，同事", ",a,,A,", " , \u3000 ,"});
    EXPECT_EQ(count_of(stats, "朋友，同事"), 1);
    EXPECT_EQ(count_of(stats, "a"), 1);
    EXPECT_EQ(count_of(stats, "A"), 1);
    EXPECT_EQ(stats.size(), 3u);
}

}  // namespace
}  // namespace kinloom
