#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "../error.hpp"
#include "secret.hpp"

// The vault's cryptography: the master password's verifier, the wrapping key
// derived from it, and the wrapped data key. Stateless; every error is
// AppError::crypto with a fixed prefix and the failing library's description,
// except a verifier that cannot be used (AppError::master_key_damaged).
namespace kinloom::crypto {

using Key = vault::SecretBytes<32>;

// A PHC string of Argon2id with the vault's parameters and a fresh salt.
Result<std::string> create_password_hash(std::string_view password);

// Checks `password` against a PHC string, with the parameters written in it.
// A string that is not an Argon2 verifier within the bounds (m <= 1 GiB,
// t <= 64, p <= 16, m x t at most ten times the vault's own, and Argon2's own
// minimums) fails as a damaged vault row before any hashing.
Result<bool> verify_password(std::string_view password, std::string_view verifier);

// Whether verify_password would evaluate `verifier` at all: the same checks,
// without a password and without hashing.
bool verifier_is_usable(std::string_view verifier);

// Argon2id with the vault's parameters over the password and `salt`.
Result<Key> derive_wrapping_key(std::string_view password, std::span<const std::uint8_t> salt);

// Padded Base64 of nonce ‖ AES-256-GCM(Base64 of the data key) ‖ tag.
Result<std::string> encrypt_data_key(std::span<const std::uint8_t, 32> data_key,
                                     std::span<const std::uint8_t> wrapping_key);

Result<Key> decrypt_data_key(std::string_view encrypted_data_key, std::span<const std::uint8_t> wrapping_key);

}  // namespace kinloom::crypto
