/*
 * Encrypts and decrypts whole buffers with AES-256-GCM, keeping the tag behind the ciphertext.
 * Both seal and open first get a context from keyed, which checks the key length and sets key,
 * nonce and direction; then they check sizes, process the data in one update and finish with the
 * tag. A failure names the stage it arose in, and the context is freed on every return path. A
 * nonce must not be used twice with the same key, and choosing it is left to the caller.
 */
#include "aes_gcm.hpp"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "openssl_error.hpp"

namespace kinloom::vault::aes_gcm {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

std::unexpected<Failure> fail(Stage stage, const char* fallback) {
    return std::unexpected(Failure{stage, openssl_error(fallback)});
}

// Keys a context for one direction; the nonce is GCM's default 12 bytes.
std::expected<Ctx, Failure> keyed(bool encrypt, std::span<const std::uint8_t> key,
                                  std::span<const std::uint8_t, kNonceSize> nonce) {
    // Drops errors left by earlier OpenSSL calls, so a description made later does not report one
    // of those.
    ERR_clear_error();
    // EVP takes a bare pointer and reads 32 bytes whatever the span holds, so the length must be
    // checked first. The nonce's length is fixed by its type.
    if (key.size() != kKeySize)
        return std::unexpected(Failure{Stage::Key, "invalid key length: " + std::to_string(key.size()) + " bytes"});
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return fail(Stage::Key, "cannot allocate a cipher context");
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(), encrypt ? 1 : 0) != 1)
        return fail(Stage::Key, "cannot key AES-256-GCM");
    return ctx;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, Failure> seal(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t, kNonceSize> nonce,
                                                       std::span<const std::uint8_t> plaintext) {
    auto ctx = keyed(true, key, nonce);
    if (!ctx) return std::unexpected(std::move(ctx.error()));
    // EVP counts in int, so the limit is INT_MAX - 16 = 2147483631 bytes; the casts below rely on
    // it.
    if (plaintext.size() > static_cast<std::size_t>(INT_MAX - kTagSize))
        return std::unexpected(Failure{Stage::Cipher, "plaintext too long"});

    std::vector<std::uint8_t> out(plaintext.size() + kTagSize);
    int written = 0;
    if (EVP_EncryptUpdate(ctx->get(), out.data(), &written, plaintext.data(), static_cast<int>(plaintext.size())) != 1)
        return fail(Stage::Cipher, "encryption failed");
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx->get(), out.data() + written, &tail) != 1)
        return fail(Stage::Cipher, "encryption failed");
    if (static_cast<std::size_t>(written) + static_cast<std::size_t>(tail) != plaintext.size())
        return std::unexpected(Failure{Stage::Cipher, "unexpected ciphertext length"});
    // The tag exists only after the final call. 100 bytes of plaintext give 116 bytes of output,
    // with the tag at offset 100.
    if (EVP_CIPHER_CTX_ctrl(ctx->get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            out.data() + plaintext.size()) != 1)
        return fail(Stage::Cipher, "cannot read the authentication tag");
    return out;
}

std::expected<std::vector<std::uint8_t>, Failure> open(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t, kNonceSize> nonce,
                                                       std::span<const std::uint8_t> sealed) {
    auto ctx = keyed(false, key, nonce);
    if (!ctx) return std::unexpected(std::move(ctx.error()));
    // Must come before the subtraction below, which would wrap for fewer than 16 bytes. Exactly 16
    // bytes pass and mean an empty plaintext.
    if (sealed.size() < kTagSize)
        return std::unexpected(Failure{Stage::Cipher, "authentication failed: data shorter than the tag"});
    if (sealed.size() > static_cast<std::size_t>(INT_MAX))
        return std::unexpected(Failure{Stage::Cipher, "ciphertext too long"});

    const std::size_t length = sealed.size() - kTagSize;
    std::vector<std::uint8_t> plain(length);
    int written = 0;
    if (EVP_DecryptUpdate(ctx->get(), plain.data(), &written, sealed.data(), static_cast<int>(length)) != 1) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return fail(Stage::Cipher, "decryption failed");
    }
    // The tag is set as a copy: EVP takes a non-const pointer.
    std::uint8_t tag[kTagSize];
    std::copy(sealed.begin() + static_cast<std::ptrdiff_t>(length), sealed.end(), tag);
    int tail = 0;
    // The expected tag has to be set before the final call, because that call makes the
    // comparison. A wrong key of the right length also ends here, as Stage::Cipher.
    if (EVP_CIPHER_CTX_ctrl(ctx->get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) != 1 ||
        EVP_DecryptFinal_ex(ctx->get(), plain.data() + written, &tail) != 1) {
        // Nothing of an unauthenticated plaintext leaves this function.
        OPENSSL_cleanse(plain.data(), plain.size());
        // The mismatch gets a fixed text, so OpenSSL's own entry is removed before it can turn up
        // in a later error.
        ERR_clear_error();
        return std::unexpected(Failure{Stage::Cipher, "authentication failed: tag mismatch"});
    }
    return plain;
}

}  // namespace kinloom::vault::aes_gcm
