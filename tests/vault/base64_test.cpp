/*
 * Tests Base64 in two forms, with and without "=" padding, against standard vectors, by round
 * trips and with malformed text. Decoding returns either the bytes or a description of the first
 * thing wrong, and the tests compare that description word for word, so rewording a message or
 * counting offsets differently breaks them.
 */
#include "vault/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinloom::vault::base64 {
namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

struct Vector {
    std::string_view plain, padded, unpadded;
};

// RFC 4648 section 10, plus bytes that use "+" and "/".
constexpr Vector kVectors[] = {
    {"", "", ""},
    {"f", "Zg==", "Zg"},
    {"fo", "Zm8=", "Zm8"},
    {"foo", "Zm9v", "Zm9v"},
    {"foob", "Zm9vYg==", "Zm9vYg"},
    {"fooba", "Zm9vYmE=", "Zm9vYmE"},
    {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "+/+/", "+/+/"},
};

TEST(Base64, EncodesAndDecodesTheStandardVectorsInBothForms) {
    for (const auto& v : kVectors) {
        SCOPED_TRACE(v.padded);
        EXPECT_EQ(encode_padded(bytes(v.plain)), v.padded);
        EXPECT_EQ(encode_unpadded(bytes(v.plain)), v.unpadded);
        EXPECT_EQ(decode_padded(v.padded), bytes(v.plain));
        EXPECT_EQ(decode_unpadded(v.unpadded), bytes(v.plain));
    }
}

// Lengths 0 to 299 cover each remainder modulo 3 many times. Because 37 is odd, n * 37 + 11 runs
// through all 256 byte values in the first 256 steps.
TEST(Base64, RoundTripsEveryLengthAndByteValue) {
    std::vector<std::uint8_t> data;
    for (int n = 0; n < 300; ++n) {
        EXPECT_EQ(decode_padded(encode_padded(data)), data);
        EXPECT_EQ(decode_unpadded(encode_unpadded(data)), data);
        data.push_back(static_cast<std::uint8_t>(n * 37 + 11));
    }
}

struct Rejected {
    std::string_view text;
    std::string_view description;
};

TEST(Base64, PaddedDecodingIsStrict) {
    // Two symbols in the last group need two "=", three need one, and a full group none. A single
    // symbol holds 6 bits, less than a byte, so it is a length error whatever follows. Unused low
    // bits must be zero: "g" is 100000 and may end "Zg", while "h" is 100001 and may not.
    const Rejected cases[] = {
        {"Zg", "invalid padding: 0 \"=\" where 2 are needed"},
        {"Zg=", "invalid padding: 1 \"=\" where 2 are needed"},
        {"Zm8", "invalid padding: 0 \"=\" where 1 are needed"},
        {"Zm9v=", "invalid padding: 1 \"=\" where 0 are needed"},
        {"Zm9v====", "invalid padding: 4 \"=\" where 0 are needed"},
        {"Zm8==", "invalid padding: 2 \"=\" where 1 are needed"},
        {"Z===", "invalid length: 1 symbols"},
        {"Zg==Zg==", "invalid symbol 'Z' at offset 4"},
        {"Z=g=", "invalid symbol 'g' at offset 2"},
        {"Zm9v Zg==", "invalid symbol byte 0x20 at offset 4"},
        {"Zm9v\nZg==", "invalid symbol byte 0x0a at offset 4"},
        {" Zm9v", "invalid symbol byte 0x20 at offset 0"},
        {"Zm9v-_8=", "invalid symbol '-' at offset 4"},
        {"Zm9v\xc3\xa9", "invalid symbol byte 0xc3 at offset 4"},
        {"Zh==", "invalid last symbol 'h' at offset 1"},
        {"Zm9=", "invalid last symbol '9' at offset 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto decoded = decode_padded(c.text);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), c.description);
    }
}

TEST(Base64, UnpaddedDecodingRejectsPaddingAndStrayBits) {
    // Here "=" is just another foreign symbol, so "Zg==" fails at offset 2, its first one. "Zm9vY"
    // leaves one symbol after a full group.
    const Rejected cases[] = {
        {"Zg==", "invalid symbol '=' at offset 2"},        {"Zm9vY", "invalid length: 5 symbols"},
        {"Zh", "invalid last symbol 'h' at offset 1"},     {"Zm9", "invalid last symbol '9' at offset 2"},
        {"Zm 9v", "invalid symbol byte 0x20 at offset 2"}, {"Zm9v.", "invalid symbol '.' at offset 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto decoded = decode_unpadded(c.text);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_EQ(decoded.error(), c.description);
    }
}

}  // namespace
}  // namespace kinloom::vault::base64
