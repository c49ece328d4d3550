/*
 * Turns bytes into Base64 text and back, with one lookup table for each direction. Both public
 * encoders run the same loop and differ only in the padding flag. Each decoder checks the
 * characters and its own rule for "=" first, then hands bare symbols to a shared routine that
 * rejects impossible lengths and leftover bits before it builds any output. Failures come back as
 * descriptions, with an offset where a single character is at fault.
 */
#include "base64.hpp"

#include <array>
#include <string>

namespace kinloom::vault::base64 {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of the alphabet, built at compile time and indexed by the unsigned byte value, since a
// plain char may be negative. -1 marks a byte outside the alphabet, which is why the element type
// is signed.
constexpr std::array<std::int8_t, 256> kValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return values;
}();

std::string encode(std::span<const std::uint8_t> bytes, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes become four 6-bit indexes: 77, 97, 110 give 19, 22, 5, 46, which is "TWFu".
        // The top index needs no mask because n has at most 24 bits.
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One leftover byte fills two symbols, the second ending in four zero bits: 0x4D becomes "TQ".
    // The decoder insists on those zeros.
    if (rest == 1) {
        std::uint32_t n = bytes[i] << 16;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        if (pad) out += "==";
    } else if (rest == 2) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        if (pad) out += '=';
    }
    return out;
}

std::string describe_byte(char c) {
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7f) return std::string{'\'', c, '\''};
    constexpr char kHex[] = "0123456789abcdef";
    return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
}

// Decodes `symbols` (no padding), all already known to be in the alphabet.
std::expected<std::vector<std::uint8_t>, std::string> decode_symbols(std::string_view symbols) {
    // A single symbol past the last group of four carries 6 bits, too few for a byte, so no
    // encoder produces that length.
    const std::size_t tail = symbols.size() % 4;
    if (tail == 1) return std::unexpected("invalid length: " + std::to_string(symbols.size()) + " symbols");
    // The bits of the last symbol that fall past the final byte must be zero,
    // or two texts would decode to the same bytes.
    if (tail != 0) {
        const char last = symbols.back();
        // Two symbols hold 12 bits for one byte and leave 4 over; three hold 18 for two bytes and
        // leave 2. "TR" fails here: R is 17, and 17 & 0x0f is 1.
        const int unused_mask = tail == 2 ? 0x0f : 0x03;
        if (kValues[static_cast<unsigned char>(last)] & unused_mask)
            return std::unexpected("invalid last symbol " + describe_byte(last) + " at offset " +
                                   std::to_string(symbols.size() - 1));
    }
    std::vector<std::uint8_t> out;
    out.reserve(symbols.size() / 4 * 3 + 2);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : symbols) {
        // Bits already written out stay in acc and drop off the top of the unsigned value; only
        // the low `bits` bits still matter, and the cast below keeps just eight.
        acc = (acc << 6) | static_cast<std::uint32_t>(kValues[static_cast<unsigned char>(c)]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return out;
}

}  // namespace

bool is_symbol(char c) { return kValues[static_cast<unsigned char>(c)] >= 0; }

std::string encode_padded(std::span<const std::uint8_t> bytes) { return encode(bytes, true); }

std::string encode_unpadded(std::span<const std::uint8_t> bytes) { return encode(bytes, false); }

std::expected<std::vector<std::uint8_t>, std::string> decode_padded(std::string_view text) {
    // Stays equal to the text length until the first "=" is met, then holds its position. Any
    // other character after that point is an error.
    std::size_t symbols = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            if (symbols == text.size()) symbols = i;
        } else if (symbols != text.size() || !is_symbol(c)) {
            return std::unexpected("invalid symbol " + describe_byte(c) + " at offset " + std::to_string(i));
        }
    }
    const std::size_t padding = text.size() - symbols;
    // The outer % 4 turns 4 into 0 for whole groups: 8 symbols need 0, 6 need 2, 7 need 1. A
    // remainder of 1 would ask for 3, so it is refused as a length error before the padding is
    // compared.
    const std::size_t expected_padding = (4 - symbols % 4) % 4;
    if (symbols % 4 == 1) return std::unexpected("invalid length: " + std::to_string(symbols) + " symbols");
    if (padding != expected_padding)
        return std::unexpected("invalid padding: " + std::to_string(padding) + " \"=\" where " +
                               std::to_string(expected_padding) + " are needed");
    return decode_symbols(text.substr(0, symbols));
}

std::expected<std::vector<std::uint8_t>, std::string> decode_unpadded(std::string_view text) {
    // Must run before decoding: the -1 of a foreign byte would otherwise be merged into the
    // accumulator as all ones.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_symbol(text[i]))
            return std::unexpected("invalid symbol " + describe_byte(text[i]) + " at offset " + std::to_string(i));
    }
    return decode_symbols(text);
}

}  // namespace kinloom::vault::base64
