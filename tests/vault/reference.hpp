/*
 * Derives a wrapping key from a password and salt, and uses it to seal or open a data key with
 * AES-256-GCM; it also makes the verifier text. The results are the three texts that tests put in
 * a master key row or compare with one. A library call that fails is recorded as a test failure
 * and the function still returns, so callers get no error value to check.
 */
#pragma once

// An implementation of the vault's formats that shares nothing with
// core/vault: libargon2 and OpenSSL called directly, OpenSSL's own Base64.
// Tests use it to write rows and texts "by other software".

#include <argon2.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kinloom::testing::reference {

inline std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

inline std::string base64(std::span<const std::uint8_t> data) {
    // Four symbols for every three bytes begun, plus the NUL that EVP_EncodeBlock writes. 16 bytes
    // need 25 characters, and the resize below leaves 24.
    std::string out(4 * ((data.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), static_cast<int>(data.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Only for well-formed padded input.
inline std::vector<std::uint8_t> unbase64(std::string_view text) {
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    EXPECT_GE(n, 0) << text;
    // EVP_DecodeBlock counts padding as zero bytes in its result, so they have to be taken off: 24
    // symbols ending in two padding signs give 18, then 16.
    std::size_t pad = 0;
    while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

inline std::array<std::uint8_t, 32> argon2id_vault(std::string_view password, std::span<const std::uint8_t> salt) {
    std::array<std::uint8_t, 32> out{};
    // The costs go in as passes, memory in KiB, then lanes. The 32 bytes that come out are the
    // size of an AES-256 key.
    EXPECT_EQ(argon2id_hash_raw(2, 19456, 1, password.data(), password.size(), salt.data(), salt.size(), out.data(),
                                out.size()),
              ARGON2_OK);
    return out;
}

// libargon2's own encoder, with the vault's parameters.
inline std::string verifier(std::string_view password, std::span<const std::uint8_t> salt) {
    std::string out(argon2_encodedlen(2, 19456, 1, static_cast<std::uint32_t>(salt.size()), 32, Argon2_id), '\0');
    EXPECT_EQ(argon2id_hash_encoded(2, 19456, 1, password.data(), password.size(), salt.data(), salt.size(), 32,
                                    out.data(), out.size()),
              ARGON2_OK);
    // The buffer has room for the terminating NUL, which must not stay in the string.
    out.resize(out.find('\0'));
    return out;
}

// Runs both directions. The tag is written when encrypting and read when decrypting; the key must
// be 32 bytes and the nonce 12, OpenSSL's default length for GCM, as no other is set.
inline std::vector<std::uint8_t> gcm(bool encrypt, std::span<const std::uint8_t> key,
                                     std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> in,
                                     std::span<std::uint8_t> tag) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<std::uint8_t> out(in.size() + 16);
    int n = 0, tail = 0;
    EXPECT_EQ(EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(), encrypt), 1);
    EXPECT_EQ(EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size())), 1);
    // The expected tag has to be in place before the final call, which is where decryption checks
    // it.
    if (!encrypt) EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    const bool ok = EVP_CipherFinal_ex(ctx, out.data() + n, &tail) == 1;
    EXPECT_TRUE(ok);
    // The tag exists only once the final call has finished.
    if (encrypt) EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

// padded Base64 of nonce ‖ AES-256-GCM(plaintext) ‖ tag.
inline std::string wrap(std::span<const std::uint8_t> plaintext, std::span<const std::uint8_t> key,
                        std::span<const std::uint8_t, 12> nonce) {
    std::array<std::uint8_t, 16> tag{};
    auto ct = gcm(true, key, nonce, plaintext, tag);
    // A 44-byte plaintext gives 12 + 44 + 16 = 72 bytes, which is 96 symbols without padding.
    std::vector<std::uint8_t> all(nonce.begin(), nonce.end());
    all.insert(all.end(), ct.begin(), ct.end());
    all.insert(all.end(), tag.begin(), tag.end());
    return base64(all);
}

// The plaintext inside a wrapped text, opened independently.
inline std::vector<std::uint8_t> unwrap(std::string_view text, std::span<const std::uint8_t> key) {
    auto all = unbase64(text);
    // 12 bytes of nonce and 16 of tag are the least a wrapped text can hold; what lies between
    // them is the ciphertext.
    EXPECT_GE(all.size(), 28u);
    std::span<std::uint8_t> whole(all);
    return gcm(false, key, whole.first(12), whole.subspan(12, all.size() - 28), whole.last(16));
}

}  // namespace kinloom::testing::reference
