#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

// Raw Argon2 (RFC 9106) through libargon2, with working memory that each
// thread keeps between evaluations.
namespace kinloom::vault::argon2 {

enum class Variant { d, i, id };

struct Params {
    Variant variant;
    std::uint32_t version;  // 0x10 or 0x13
    std::uint32_t m_cost;   // KiB
    std::uint32_t t_cost;
    std::uint32_t lanes;
};

// The vault's own parameter set; 32 bytes of output.
inline constexpr Params kVaultParams{Variant::id, 0x13, 19456, 2, 1};
inline constexpr std::size_t kVaultOutputLength = 32;

// Fills `out` (its length is the output length) with Argon2 of `password` and
// `salt`, no secret, no associated data. The error is libargon2's description.
std::expected<void, std::string> hash_raw(const Params& params, std::string_view password,
                                          std::span<const std::uint8_t> salt, std::span<std::uint8_t> out);

// The calling thread's kept working memory (empty before its first
// evaluation), so tests can check that nothing of an evaluation survives in it.
std::span<const std::uint8_t> kept_memory_for_testing();

}  // namespace kinloom::vault::argon2
