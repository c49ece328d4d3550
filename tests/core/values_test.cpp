// Error texts, JSON string escaping and UTF-8 checks, identifiers and timestamps.
#include <gtest/gtest.h>

#include <regex>

#include "db/statement.hpp"
#include "error.hpp"
#include "ids.hpp"
#include "json_writer.hpp"

namespace kinloom {
namespace {

// The message for users leaves out the SQLite code: 787 does not appear in the text.
TEST(AppErrorTest, MessagesAreTheFixedTexts) {
    const std::pair<AppError, std::string> cases[] = {
        {AppError::crypto("解密失败: x"), "加密错误: 解密失败: x"},
        {AppError::database(787, "FOREIGN KEY constraint failed"), "数据库错误: FOREIGN KEY constraint failed"},
        {AppError::master_password_not_set(), "主密码未设置"},
        {AppError::master_password_wrong(), "主密码错误"},
        {AppError::app_locked(), "应用已锁定"},
        {AppError::not_found("abc"), "未找到记录: abc"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.message(), text);
}

TEST(AppErrorTest, DiagnosticNamesTheVariantAndPayload) {
    // A variant without a payload is its bare name; the others put the payload in brackets, with
    // quotes inside it escaped. Unlike the message, the database form includes the code.
    EXPECT_EQ(AppError::app_locked().diagnostic(), "AppLocked");
    EXPECT_EQ(AppError::not_found("a\"b").diagnostic(), "NotFound(\"a\\\"b\")");
    EXPECT_EQ(AppError::database(26, "file is not a database").diagnostic(),
              "Database(SqliteError { code: 26, message: \"file is not a database\" })");
}

TEST(JsonWriterTest, EscapesOnlyWhatJsonRequires) {
    // Two inputs give their length. Without it the string would end at the NUL byte and lose the
    // `x` after it, and the escape for U+0000 would go untested.
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"中文 / é", "\"中文 / é\""},
        {"\x7f", "\"\x7f\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(json_out::quote(in), out);
}

// The store's list streams escape and check UTF-8 in one pass; they must
// agree with the plain writer on good text and with the reader's check on bad.
TEST(JsonWriterTest, CheckedWriterRefusesExactlyWhatTheReaderRefuses) {
    // The rows lie on the borders of valid UTF-8: the shortest and longest forms, both sides of
    // the surrogate range, the last code point, and sequences that break off.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain \"quoted\" \\ \n", true},
        {"é 中文 😀 \u007f\u0080\u07ff\u0800\uffff\U00010000\U0010ffff", true},
        {"\xed\x9f\xbf", true},  // U+D7FF, last before the surrogates
        {"\xee\x80\x80", true},  // U+E000, first after them
        {"\x80", false},         // stray continuation byte
        {"a\xbf", false},
        {"\xc0\x80", false},  // overlong NUL
        {"\xc1\xbf", false},
        {"\xe0\x9f\xbf", false},      // overlong three-byte form
        {"\xed\xa0\x80", false},      // surrogate U+D800
        {"\xf0\x8f\xbf\xbf", false},  // overlong four-byte form
        {"\xf4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\xff", false},
        {"中\xe6\x96", false},  // cut short at the end
        {"\xe4\xb8x", false},   // cut short in the middle
        {"\xc3(", false},
    };
    for (const auto& [in, valid] : cases) {
        // Names the input in a failure of any expectation below, which would otherwise not say
        // which row it came from.
        SCOPED_TRACE(in);
        EXPECT_EQ(db::is_valid_utf8(in), valid);
        std::string out;
        EXPECT_EQ(json_out::append_checked_string(out, in), valid);
        // For refused input only the return value is checked, so nothing is promised about what
        // `out` holds then.
        if (valid) {
            EXPECT_EQ(out, json_out::quote(in));
        }
    }
}

TEST(IdsTest, IdentifiersAreCanonicalVersion4) {
    // The fixed 4 is the version digit, and the 8, 9, a or b that opens the fourth group carries
    // the variant bits. Only lower-case hex passes.
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::string previous;
    for (int i = 0; i < 100; ++i) {
        std::string id = new_id();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        // Compares with the identifier just before, not with all earlier ones.
        EXPECT_NE(id, previous);
        previous = id;
    }
}

TEST(IdsTest, TimestampFractionUsesFewestExactDigits) {
    // Digits come in groups of three: none, 3, 6 or 9, whichever is the shortest that loses
    // nothing. So 120'000'000 ns is written .120 and not .12, and 1'000 ns needs six digits.
    const std::tuple<std::int64_t, std::uint32_t, std::string> cases[] = {
        {0, 0, "1970-01-01T00:00:00+00:00"},
        {1765812277, 0, "2025-12-15T15:24:37+00:00"},
        {1765812277, 120'000'000, "2025-12-15T15:24:37.120+00:00"},
        {1765812277, 123'456'000, "2025-12-15T15:24:37.123456+00:00"},
        {1765812277, 1'000, "2025-12-15T15:24:37.000001+00:00"},
        {1765812277, 123'456'789, "2025-12-15T15:24:37.123456789+00:00"},
        {1765812277, 5, "2025-12-15T15:24:37.000000005+00:00"},
    };
    for (const auto& [s, ns, text] : cases) EXPECT_EQ(format_timestamp(s, ns), text);
}

TEST(IdsTest, TimestampsTakenInOrderSortAsText) {
    std::string a = now_timestamp();
    std::string b = now_timestamp();
    EXPECT_TRUE(a.ends_with("+00:00"));
    // Equal is allowed, since both calls may read the same clock value. Text order works despite
    // the varying length because '+' sorts before '.' and before the digits: a time ending in
    // .120+00:00 comes before one with .120456.
    EXPECT_LE(a, b);
}

}  // namespace
}  // namespace kinloom
