/*
 * Checks the parser and the writer for PHC hash strings, the dollar-separated text that holds an
 * algorithm, version, parameters, salt and hash. The parser gives back either a value or an error
 * text, and the tests cover both: a full string, strings with fields left out, and a table of
 * malformed ones with the exact error expected. The last test feeds the writer's output back to
 * the parser, so the two must agree on one form.
 */
#include "vault/phc.hpp"

#include <gtest/gtest.h>

namespace kinloom::vault::phc {
namespace {

TEST(Phc, ReadsEveryFieldOfAFullString) {
    auto phc = parse("$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$ce+NnuagGBm/+G1vJbix+hnxQLv0hMWz116yP40PGEg");
    ASSERT_TRUE(phc.has_value()) << phc.error();
    EXPECT_EQ(phc->algorithm, "argon2id");
    EXPECT_EQ(phc->version, 19u);
    EXPECT_EQ(phc->param("m"), "19456");
    EXPECT_EQ(phc->param("t"), "2");
    EXPECT_EQ(phc->param("p"), "1");
    // A parameter that is absent reads as nullopt, which differs from an empty value; the grammar
    // refuses empty values.
    EXPECT_EQ(phc->param("x"), std::nullopt);
    // The salt stays as its Base64 text while the hash is decoded: its 43 symbols carry 258 bits,
    // which is 32 bytes and two spare bits.
    EXPECT_EQ(phc->salt, "c2FsdHNhbHQ");
    ASSERT_TRUE(phc->hash.has_value());
    EXPECT_EQ(phc->hash->size(), 32u);
}

TEST(Phc, OptionalFieldsMayBeLeftOut) {
    struct Case {
        std::string_view text;
        bool version, params, salt, hash;
    };
    // Fields are told apart by their shape. In the fifth case neither field after the algorithm
    // has an equals sign, so they are read as salt and hash, with no version or parameters.
    const Case cases[] = {
        {"$argon2id", false, false, false, false},
        {"$argon2id$v=19", true, false, false, false},
        {"$argon2id$m=8,t=1,p=1", false, true, false, false},
        {"$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHQ", true, true, true, false},
        {"$argon2id$c2FsdHNhbHQ$aGFzaGhhc2g", false, false, true, true},
        {"$scrypt$ln=15,r=8,p=1$c2FsdHNhbHQ$aGFzaGhhc2g", false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto phc = parse(c.text);
        ASSERT_TRUE(phc.has_value()) << phc.error();
        EXPECT_EQ(phc->version.has_value(), c.version);
        // Missing parameters show as an empty container, while the other fields are optionals.
        EXPECT_EQ(!phc->params.empty(), c.params);
        EXPECT_EQ(phc->salt.has_value(), c.salt);
        EXPECT_EQ(phc->hash.has_value(), c.hash);
    }
}

TEST(Phc, RejectsTextsThatBreakTheGrammar) {
    struct Case {
        std::string_view text;
        std::string_view description;
    };
    // Offsets in the messages count from the start of the field, not of the whole text: the eleven
    // symbols of c2FsdHNhbHQ put the padding sign at offset 11. Thirteen symbols are refused
    // because the one left over after three groups of four holds six bits, less than a byte.
    const Case cases[] = {
        {"", "missing leading \"$\""},
        {"argon2id$v=19", "missing leading \"$\""},
        {"not a hash", "missing leading \"$\""},
        {"$", "empty field"},
        {"$argon2id$", "empty field"},
        {"$argon2id$$c2FsdHNhbHQ", "empty field"},
        {"$Argon2id", "invalid character in algorithm identifier"},
        {"$argon2_id", "invalid character in algorithm identifier"},
        {"$aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "algorithm identifier too long"},
        {"$argon2id$v=", "invalid version"},
        {"$argon2id$v=x19", "invalid version"},
        {"$argon2id$v=019", "invalid version"},
        {"$argon2id$v=99999999999", "invalid version"},
        {"$argon2id$m=1,t", "parameter without \"=\""},
        {"$argon2id$m=", "empty value for parameter m"},
        {"$argon2id$=1", "empty parameter name"},
        {"$argon2id$M=1", "invalid character in parameter name"},
        {"$argon2id$m=1,m=2", "duplicate parameter m"},
        {"$argon2id$m=a b", "invalid character in parameter m"},
        {"$argon2id$v=19$m=8$c2Fsd HNhbHQ", "salt: invalid symbol byte 0x20 at offset 5"},
        {"$argon2id$v=19$m=8$c2FsdHNhbHQ=", "salt: invalid symbol '=' at offset 11"},
        {"$argon2id$v=19$m=8$c2FsdHNhbHQ$aGFzaA=", "hash: invalid symbol '=' at offset 6"},
        {"$argon2id$v=19$m=8$c2FsdHNhbHQ$aGFzaGhhc2gxx", "hash: invalid length: 13 symbols"},
        {"$argon2id$v=19$m=8$c2FsdHNhbHQ$aGFzaA$extra", "unexpected field after the hash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto phc = parse(c.text);
        // Must stop the case here, since error() may be read only when there is no value.
        ASSERT_FALSE(phc.has_value());
        EXPECT_EQ(phc.error(), c.description);
    }
}

TEST(Phc, WritesTheArgon2FormThatItReads) {
    const std::uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::uint8_t hash[32];
    for (int i = 0; i < 32; ++i) hash[i] = static_cast<std::uint8_t>(255 - i);
    const std::string text = write_argon2("argon2id", 19, 19456, 2, 1, salt, hash);
    // 9 for the algorithm, 5 for the version, 16 for the parameters, 23 for the salt and 44 for
    // the hash, each with its leading dollar sign, make 97.
    EXPECT_EQ(text.size(), 97u);
    // The closing dollar sign shows that the 16 salt bytes became 22 symbols with no padding.
    EXPECT_TRUE(text.starts_with("$argon2id$v=19$m=19456,t=2,p=1$AQIDBAUGBwgJCgsMDQ4PEA$"));
    auto phc = parse(text);
    ASSERT_TRUE(phc.has_value());
    EXPECT_EQ(*phc->hash, std::vector<std::uint8_t>(hash, hash + 32));
}

}  // namespace
}  // namespace kinloom::vault::phc
