#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

// AES-256-GCM through OpenSSL's EVP interface: 96-bit nonce, 128-bit tag, no
// associated data.
namespace kinloom::vault::aes_gcm {

inline constexpr std::size_t kKeySize = 32;
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;

// Where a failure happened: callers word the two stages differently.
enum class Stage { Key, Cipher };

struct Failure {
    Stage stage;
    std::string description;
};

// ciphertext ‖ tag.
std::expected<std::vector<std::uint8_t>, Failure> seal(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t, kNonceSize> nonce,
                                                       std::span<const std::uint8_t> plaintext);

// `sealed` is ciphertext ‖ tag; the tag is checked in constant time before any
// plaintext is returned.
std::expected<std::vector<std::uint8_t>, Failure> open(std::span<const std::uint8_t> key,
                                                       std::span<const std::uint8_t, kNonceSize> nonce,
                                                       std::span<const std::uint8_t> sealed);

}  // namespace kinloom::vault::aes_gcm
