#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Base64 with the standard alphabet (RFC 4648 section 4), in the two forms
// the vault stores: padded, and the PHC string's unpadded B64. Decoding is
// strict in both: one text per byte string, nothing tolerated.
namespace kinloom::vault::base64 {

std::string encode_padded(std::span<const std::uint8_t> bytes);
std::string encode_unpadded(std::span<const std::uint8_t> bytes);

// Padding must be present and exact; any byte outside the alphabet (white
// space included) and a last symbol with non-zero leftover bits are errors.
// The error is a description of the first fault found.
std::expected<std::vector<std::uint8_t>, std::string> decode_padded(std::string_view text);

// The same rules without padding: "=" is outside the alphabet here.
std::expected<std::vector<std::uint8_t>, std::string> decode_unpadded(std::string_view text);

// True when `c` is one of the 64 symbols.
bool is_symbol(char c);

}  // namespace kinloom::vault::base64
