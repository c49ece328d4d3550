#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace kinloom::vault {

// Fills `out` from the operating system's secure random source (through
// OpenSSL's DRBG); the error is the library's description.
std::expected<void, std::string> fill_random(std::span<std::uint8_t> out);

}  // namespace kinloom::vault
