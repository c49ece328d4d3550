/*
 * Checks the three steps between a password and the data key: the stored verifier, the wrapping
 * key derived with Argon2id, and the data key sealed under that wrapping key. Results are compared
 * with the helpers in testing::reference, with libargon2 and with strings written by the argon2
 * tool, so an error made alike in both directions of our code still shows. The failure tests also
 * fix the kind and exact text of errors, and keep a wrong password apart from a damaged record.
 */
#include "vault/crypto.hpp"

#include <argon2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "vault/argon2_kdf.hpp"
#include "vault/reference.hpp"

namespace kinloom::crypto {
namespace {

namespace ref = testing::reference;

constexpr std::string_view kPassword = "pässwörd 密码";
constexpr std::string_view kVaultPrefix = "$argon2id$v=19$m=19456,t=2,p=1$";

// payload() is the detail alone; message() puts the general prefix before it, as the damage test
// below checks.
std::string message(const AppError& e) { return e.payload(); }

// The bytes step by 13 modulo 256, so sample_key(1) starts 1, 14, 27. Within a key all 32 differ,
// which exposes swapped or dropped bytes, and two different seeds differ at every position.
std::array<std::uint8_t, 32> sample_key(std::uint8_t seed) {
    std::array<std::uint8_t, 32> key;
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(seed + 13 * i);
    return key;
}

// --- verifier -----------------------------------------------------------

TEST(PasswordHash, IsAFreshlySaltedPhcStringOfTheVaultParameters) {
    auto first = create_password_hash(kPassword);
    auto second = create_password_hash(kPassword);
    ASSERT_TRUE(first && second);
    for (const std::string& v : {*first, *second}) {
        // The prefix has 31 characters, a 16-byte salt 22 in unpadded Base64, the separator 1 and
        // a 32-byte hash 43, which makes 97.
        EXPECT_EQ(v.size(), 97u) << v;
        EXPECT_TRUE(v.starts_with(kVaultPrefix)) << v;
        EXPECT_EQ(verify_password(kPassword, v), true);
        // libargon2's own parser and verifier read it the same way.
        const std::string password(kPassword);
        // libargon2 takes the password with its length but the verifier as a C string, so the
        // latter must end in a null byte.
        EXPECT_EQ(argon2id_verify(v.c_str(), password.data(), password.size()), ARGON2_OK);
    }
    // The password is the same, so only a new salt can make the two strings differ.
    EXPECT_NE(*first, *second);
}

TEST(PasswordHash, OtherPasswordsAreFalseNotErrors) {
    auto verifier = create_password_hash(kPassword);
    ASSERT_TRUE(verifier);
    // The near misses show that the password is compared byte for byte: no trimming of spaces, no
    // dropping of accents and no folding of case.
    for (std::string_view other : {"", "pässwörd 密码 ", " pässwörd 密码", "passwörd 密码", "PÄSSWÖRD 密码"}) {
        SCOPED_TRACE(other);
        // The result holds either a bool or an error, so comparing it with false also requires
        // that the verification itself succeeded.
        EXPECT_EQ(verify_password(other, *verifier), false);
    }
}

TEST(PasswordHash, TheEmptyPasswordIsLikeAnyOther) {
    auto verifier = create_password_hash("");
    ASSERT_TRUE(verifier);
    // The password's length does not show in the verifier.
    EXPECT_EQ(verifier->size(), 97u);
    EXPECT_EQ(verify_password("", *verifier), true);
    EXPECT_EQ(verify_password(" ", *verifier), false);
}

TEST(PasswordHash, AcceptsAVerifierWrittenByLibargon2) {
    // A fixed 16-byte salt is enough here, because the verifier comes from the reference helper
    // and not from create_password_hash.
    const auto salt = ref::bytes("0123456789abcdef");
    EXPECT_EQ(verify_password(kPassword, ref::verifier(kPassword, salt)), true);
    EXPECT_EQ(verify_password("x", ref::verifier(kPassword, salt)), false);
}

// Written by Debian's argon2 tool over "pässwörd 密码" and the salt "saltsalt".
constexpr std::string_view kForeignVerifiers[] = {
    "$argon2i$v=16$m=4096,t=3,p=1$c2FsdHNhbHQ$MXEHFFPf+GOmCJ6VVPinuh8VKe4m+ExkBjdsDA9SumQ",
    "$argon2d$v=19$m=256,t=1,p=2$c2FsdHNhbHQ$ce+NnuagGBm/+G1vJbix+hnxQLv0hMWz116yP40PGEg",
    "$argon2id$v=19$m=65536,t=1,p=4$c2FsdHNhbHQ$HBJ+mil1BJ6pK49LSBpEr8r8vCFW8P/pcRe+33+HyC8",
    "$argon2id$v=16$m=1024,t=2,p=1$c2FsdHNhbHQ$he2ensFltzQg7hq3XS3nQA",
    "$argon2i$v=19$m=512,t=4,p=1$c2FsdHNhbHQ$SAa+zZQXXl7+K30hBFKFkYCHlrdVzItmkMuwsbCGN3lYgu1TfKGR03KE596pER0gR+"
    "ktZAPRxKPy5Ba3MLyzFA",
};

// The samples cover all three Argon2 variants, versions 16 and 19, one to four lanes and hashes of
// 16, 32 and 64 bytes. A verifier that assumed the vault's own values would fail on them.
TEST(PasswordHash, VerifiesWithTheParametersWrittenInTheVerifier) {
    for (std::string_view v : kForeignVerifiers) {
        SCOPED_TRACE(v);
        EXPECT_EQ(verify_password(kPassword, v), true);
        EXPECT_EQ(verify_password("pässwörd", v), false);
    }
}

TEST(PasswordHash, AnAbsentVersionMeansNineteen) {
    std::string v19(kForeignVerifiers[1]);
    // Five characters go, the field and its separator, so the parameters follow the variant name
    // directly.
    v19.erase(v19.find("v=19$"), 5);
    EXPECT_EQ(verify_password(kPassword, v19), true);
    std::string v16(kForeignVerifiers[0]);
    v16.erase(v16.find("v=16$"), 5);
    // Read as version 19, a hash made with version 16 no longer matches. The string is still well
    // formed, so the answer is false and not an error.
    EXPECT_EQ(verify_password(kPassword, v16), false);
}

TEST(PasswordHash, VerifiesWhatTheArgon2ToolWritesNow) {
    if (std::system("command -v argon2 >/dev/null 2>&1") != 0) GTEST_SKIP() << "argon2 tool not on PATH";
    // The tool takes the version in hexadecimal digits, so 10 is version 16 and 13 is version 19.
    // The option -m is a power of two, 12 meaning 4096 KiB, while -k gives KiB directly.
    const std::string_view options[] = {"-d -v 10 -m 12 -t 3 -p 2", "-i -v 13 -k 100 -t 2 -p 1 -l 48",
                                        "-id -v 13 -m 8 -t 5 -p 3 -l 20"};
    for (std::string_view opts : options) {
        SCOPED_TRACE(opts);
        // printf %s adds no line end, which argon2 would otherwise hash as part of the password.
        // With -e the tool prints only the encoded verifier.
        const std::string cmd = "printf %s 'hunter2 猎人' | argon2 'somesalt16bytes!' " + std::string(opts) + " -e";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[512] = {};
        // One byte is held back from the read, and the buffer is far longer than any verifier
        // these options give.
        const std::size_t n = std::fread(buf, 1, sizeof buf - 1, pipe);
        // A pipeline's status is that of its last command, so this checks argon2 itself.
        ASSERT_EQ(pclose(pipe), 0);
        std::string verifier(buf, n);
        while (!verifier.empty() && (verifier.back() == '\n' || verifier.back() == '\r')) verifier.pop_back();
        EXPECT_EQ(verify_password("hunter2 猎人", verifier), true) << verifier;
        EXPECT_EQ(verify_password("hunter2", verifier), false) << verifier;
    }
}

// A verifier that no password could match, or whose cost is far above the
// vault's own, is a damaged vault row: refused before any hashing.
TEST(PasswordHash, AnUnusableOrHostileVerifierIsADamagedRowNotAWrongPassword) {
    const std::string good(kForeignVerifiers[3]);  // argon2id v=16 m=1024 t=2 p=1, 16-byte hash
    // The unchanged string verifies, so each refusal of an edited copy below comes from its edit.
    ASSERT_EQ(verify_password(kPassword, good), true);
    // Replaces the first match in a copy. A search text that is not there makes replace throw, so
    // a mistyped case cannot pass as an unchanged verifier.
    auto with = [&](std::string_view from, std::string_view to) {
        std::string v = good;
        v.replace(v.find(from), from.size(), to);
        return v;
    };
    // The numbers sit just past a limit where there is one. Ten times the vault's work is 19456 x
    // 2 x 10 = 389120, so m=389121 with t=1 is one over and m=19456 with t=21 gives 408576. At
    // most 64 passes and 16 lanes are allowed, hence t=65 and p=17. The value 4294967296 is 2^32,
    // one more than 32 bits hold. Sixteen lanes need 16 x 8 = 128 KiB, so m=100 is too little.
    const std::string cases[] = {
        with("$argon2id$", "$scrypt$"),
        with("$argon2id$", "$argon2x$"),
        with("$argon2id$", "$argon2$"),
        with("v=16", "v=17"),
        with("m=1024", "m=7"),
        with("m=1024", "m=4294967296"),
        with("m=1024", "m=4194304"),  // 4 GiB
        with("m=1024", "m=1048577"),  // just above 1 GiB
        // Within each limit, but more than ten times the vault's work (19456 KiB x 2 passes).
        with("m=1024,t=2", "m=1048576,t=64"),
        with("m=1024,t=2", "m=65536,t=64"),
        with("m=1024,t=2", "m=389121,t=1"),
        with("m=1024,t=2", "m=19456,t=21"),
        with("t=2", "t=0"),
        with("t=2", "t=65"),
        with("t=2", "t=1000"),
        with("t=2", "t=4294967295"),
        with("p=1", "p=0"),
        with("p=1", "p=17"),
        with("p=1", "p=16777216"),
        with("m=1024,t=2,p=1", "m=100,t=2,p=16"),  // below 8 KiB per lane
        with(",p=1", ""),
        with("m=1024,", ""),
        with("p=1", "p=1,keyid=abc"),
        with("p=1", "p=1,data=abc"),
        with("m=1024", "m=1k"),
        with("m=1024", "m=+1024"),
        with("c2FsdHNhbHQ", "c2FsdA"),           // 4-byte salt: below Argon2's 8
        with("he2ensFltzQg7hq3XS3nQA", "he5t"),  // 3-byte hash: below Argon2's 4
        good.substr(0, good.rfind('$')),         // no hash
        "$argon2id$v=19$m=19456,t=2,p=1",        // no salt, no hash
        "$argon2id",
        "",
        "password",
        " $argon2id",
        "$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ$aGFzaA$more",
        "$argon2id$v=19$m=19456,t=2,p=1$c2FsdHNhbHQ=$aGFzaA",
        "$argon2id$v=nineteen",
    };
    for (const std::string& v : cases) {
        SCOPED_TRACE(v);
        auto result = verify_password(kPassword, v);
        ASSERT_FALSE(result.has_value());
        // The kind matters as much as the failure: reported as a wrong password, a damaged row
        // would leave the user retrying a password that can never match.
        EXPECT_EQ(result.error().kind(), AppError::Kind::MasterKeyDamaged);
        EXPECT_EQ(result.error().message(), "主密码记录已损坏");
    }
}

TEST(PasswordHash, AChangedOrShortenedHashMatchesNoPassword) {
    const std::string good(kForeignVerifiers[3]);
    auto with = [&](std::string_view from, std::string_view to) {
        std::string v = good;
        v.replace(v.find(from), from.size(), to);
        return v;
    };
    // The shortened hash of 20 characters is 15 bytes, still above Argon2's minimum of 4, so it is
    // usable. Argon2 mixes the output length into its input, so a 15-byte result is not the start
    // of the 16-byte one and the password does not match.
    for (const std::string& v : {with("he2ensFltzQg7hq3XS3nQA", "he3pfsGfnpPp1nc1FD9tVY"),   // last byte changed
                                 with("he2ensFltzQg7hq3XS3nQA", "he2ensFltzQg7hq3XS3n")}) {  // hash cut short
        SCOPED_TRACE(v);
        EXPECT_EQ(verify_password(kPassword, v), false);
    }
}

// --- wrapping key -------------------------------------------------------

TEST(WrappingKey, IsArgon2idOfThePasswordAndSaltWithTheVaultParameters) {
    const auto salt = ref::bytes("sixteen byte slt");
    auto first = derive_wrapping_key(kPassword, salt);
    auto again = derive_wrapping_key(kPassword, salt);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->bytes(), again->bytes());
    // Equal results from two calls show only that the derivation is repeatable; the reference
    // value shows that it is the right function with the right parameters.
    EXPECT_EQ(first->bytes(), ref::argon2id_vault(kPassword, salt));

    // This salt differs only in the case of its last letter.
    auto other_salt = derive_wrapping_key(kPassword, ref::bytes("sixteen byte slT"));
    auto empty_password = derive_wrapping_key("", salt);
    ASSERT_TRUE(other_salt && empty_password);
    EXPECT_NE(other_salt->bytes(), first->bytes());
    EXPECT_EQ(empty_password->bytes(), ref::argon2id_vault("", salt));
}

TEST(WrappingKey, TakesAnySaltArgon2Accepts) {
    // Argon2 requires at least 8 bytes of salt, so 7 and 8 are the two sides of the limit.
    auto seven = derive_wrapping_key(kPassword, ref::bytes("1234567"));
    ASSERT_FALSE(seven.has_value());
    EXPECT_EQ(message(seven.error()), "密钥派生失败: Salt is too short");
    auto eight = derive_wrapping_key(kPassword, ref::bytes("12345678"));
    ASSERT_TRUE(eight.has_value());
    EXPECT_EQ(eight->bytes(), ref::argon2id_vault(kPassword, ref::bytes("12345678")));
}

TEST(WrappingKey, NothingOfAnEvaluationSurvivesInTheKeptMemory) {
    ASSERT_TRUE(derive_wrapping_key(kPassword, ref::bytes("sixteen byte slt")));
    auto memory = vault::argon2::kept_memory_for_testing();
    // 19456 KiB is the vault's own memory parameter. The size is asserted first, because all_of is
    // true for an empty range and would then prove nothing.
    ASSERT_EQ(memory.size(), 19456u * 1024);
    EXPECT_TRUE(std::all_of(memory.begin(), memory.end(), [](std::uint8_t b) { return b == 0; }));

    // A larger verifier gets memory of its own, and the kept memory stays usable.
    ASSERT_EQ(verify_password(kPassword, kForeignVerifiers[2]), true);
    // An unchanged address shows that the larger run did not replace the kept block, and the
    // derivation after it shows that the block still gives correct results.
    EXPECT_EQ(vault::argon2::kept_memory_for_testing().data(), memory.data());
    auto again = derive_wrapping_key(kPassword, ref::bytes("sixteen byte slt"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes(), ref::argon2id_vault(kPassword, ref::bytes("sixteen byte slt")));
}

TEST(WrappingKey, ThreadsDeriveAtTheSameTimeWithoutSharing) {
    const auto salt = ref::bytes("sixteen byte slt");
    const auto expected = ref::argon2id_vault(kPassword, salt);
    // Each thread writes an element of its own, and the results are read only after both joins, so
    // the test itself needs no lock.
    std::array<std::array<std::uint8_t, 32>, 2> results{};
    std::thread a([&] { results[0] = derive_wrapping_key(kPassword, salt)->bytes(); });
    std::thread b([&] { results[1] = derive_wrapping_key(kPassword, salt)->bytes(); });
    a.join();
    b.join();
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], expected);
}

// --- wrapped data key ---------------------------------------------------

TEST(WrappedKey, IsNinetySixCharactersThatUnwrapToTheSameKey) {
    const auto key = sample_key(1);
    const auto wrapping = sample_key(99);
    auto first = encrypt_data_key(key, wrapping);
    // The same key is wrapped twice so that the last check can show a new nonce is used each time.
    auto second = encrypt_data_key(key, wrapping);
    ASSERT_TRUE(first && second);
    for (const std::string& text : {*first, *second}) {
        // The sealed bytes are a 12-byte nonce, the 44 Base64 characters of a 32-byte key and a
        // 16-byte tag, 72 in all. As 72 is divisible by 3, the outer Base64 has 96 characters and
        // no padding.
        EXPECT_EQ(text.size(), 96u);
        EXPECT_EQ(text.find('='), std::string::npos);
        EXPECT_EQ(ref::unbase64(text).size(), 72u);
        auto back = decrypt_data_key(text, wrapping);
        ASSERT_TRUE(back.has_value()) << message(back.error());
        EXPECT_EQ(back->bytes(), key);
        // Opened by other software, the plaintext is the key's padded Base64.
        auto plain = ref::unwrap(text, wrapping);
        EXPECT_EQ(std::string(plain.begin(), plain.end()), ref::base64(key));
    }
    EXPECT_NE(*first, *second);
}

TEST(WrappedKey, UnwrapsAKeyWrappedByOtherSoftware) {
    const auto key = sample_key(7);
    const auto wrapping = sample_key(42);
    const std::array<std::uint8_t, 12> nonce{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    const std::string b64 = ref::base64(key);
    // What is sealed is the Base64 text of the key, not its 32 raw bytes; the raw bytes would fail
    // the text checks or the length check after decryption.
    auto back = decrypt_data_key(ref::wrap(ref::bytes(b64), wrapping, nonce), wrapping);
    ASSERT_TRUE(back.has_value()) << message(back.error());
    EXPECT_EQ(back->bytes(), key);
}

TEST(WrappedKey, EachDamageIsReportedWithItsOwnMessage) {
    const auto wrapping = sample_key(42);
    const std::array<std::uint8_t, 12> nonce{};
    // Seals any text under the right key, so the tag check passes and the later checks on the
    // plaintext are reached.
    auto wrap_text = [&](std::string_view plaintext) { return ref::wrap(ref::bytes(plaintext), wrapping, nonce); };
    auto zeros = [](std::size_t n) { return ref::base64(std::vector<std::uint8_t>(n, 0)); };
    const std::string good = *encrypt_data_key(sample_key(3), wrapping);
    // 71 bytes encode to 96 characters with a single equals sign at the end, so removing it leaves
    // exactly one padding character missing.
    std::string unpadded = zeros(71);
    ASSERT_EQ(unpadded.back(), '=');
    unpadded.pop_back();

    // The cases follow the order of the checks: outer Base64, nonce, tag, UTF-8, inner Base64, key
    // length. Eleven bytes are too few for the 12-byte nonce, 27 leave 15 for the 16-byte tag, and
    // 28 leave a whole tag that does not match. The bytes ed a0 80 encode a surrogate, which UTF-8
    // forbids, and they begin after four valid characters, hence byte 4. Empty plaintext is valid
    // Base64 of no bytes, so only the length is wrong.
    const std::pair<std::string, std::string> cases[] = {
        {good + " ", "Base64 解码失败: invalid symbol byte 0x20 at offset 96"},
        {unpadded, "Base64 解码失败: invalid padding: 0 \"=\" where 1 are needed"},
        {"", "加密数据格式错误"},
        {zeros(11), "加密数据格式错误"},
        {zeros(12), "解密失败: authentication failed: data shorter than the tag"},
        {zeros(27), "解密失败: authentication failed: data shorter than the tag"},
        {zeros(28), "解密失败: authentication failed: tag mismatch"},
        {wrap_text("\xff\xfe not text"), "UTF-8 解码失败: invalid UTF-8 sequence at byte 0"},
        {wrap_text("AAAA\xed\xa0\x80"), "UTF-8 解码失败: invalid UTF-8 sequence at byte 4"},
        {wrap_text("not base64 at all"), "数据密钥解码失败: invalid symbol byte 0x20 at offset 3"},
        {wrap_text(ref::base64(sample_key(3)).substr(0, 43)),
         "数据密钥解码失败: invalid padding: 0 \"=\" where 1 are needed"},
        {wrap_text(ref::base64(std::vector<std::uint8_t>(16, 5))), "数据密钥长度错误"},
        {wrap_text(ref::base64(std::vector<std::uint8_t>(33, 5))), "数据密钥长度错误"},
        {wrap_text(""), "数据密钥长度错误"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        auto result = decrypt_data_key(text, wrapping);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind(), AppError::Kind::Crypto);
        EXPECT_EQ(message(result.error()), expected);
        EXPECT_EQ(result.error().message(), "加密错误: " + expected);
    }
}

TEST(WrappedKey, AnyChangedByteOrAnotherWrappingKeyFailsTheTagCheck) {
    const auto wrapping = sample_key(42);
    const std::string good = *encrypt_data_key(sample_key(3), wrapping);
    const auto raw = ref::unbase64(good);
    // The 72 bytes are nonce at 0 to 11, ciphertext at 12 to 55 and tag from 56 on. The damage is
    // done to the decoded bytes and encoded again, so the outer Base64 stays valid and the tag
    // check has to catch it.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        auto damaged = raw;
        damaged[i] ^= 0x01;
        auto result = decrypt_data_key(ref::base64(damaged), wrapping);
        ASSERT_FALSE(result.has_value()) << "byte " << i;
        EXPECT_EQ(message(result.error()), "解密失败: authentication failed: tag mismatch") << "byte " << i;
    }
    // A wrong wrapping key gives the same message as damage, because the cipher cannot tell the
    // two apart.
    auto other = decrypt_data_key(good, sample_key(43));
    ASSERT_FALSE(other.has_value());
    EXPECT_EQ(message(other.error()), "解密失败: authentication failed: tag mismatch");
}

TEST(WrappedKey, AWrappingKeyOfTheWrongLengthCannotKeyTheCipher) {
    const std::vector<std::uint8_t> short_key(16, 1);
    auto wrapped = encrypt_data_key(sample_key(3), short_key);
    ASSERT_FALSE(wrapped.has_value());
    EXPECT_EQ(message(wrapped.error()), "创建加密器失败: invalid key length: 16 bytes");
    // The wrapped text is sound and made with a full-length key, so only the 16-byte wrapping key
    // can cause the failure. The two directions report it with different texts.
    auto unwrapped = decrypt_data_key(*encrypt_data_key(sample_key(3), sample_key(4)), short_key);
    ASSERT_FALSE(unwrapped.has_value());
    EXPECT_EQ(message(unwrapped.error()), "创建解密器失败: invalid key length: 16 bytes");
}

}  // namespace
}  // namespace kinloom::crypto
