#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The PHC string format:
//   $<algorithm>[$v=<version>][$<name>=<value>(,<name>=<value>)*][$<salt>[$<hash>]]
// with salt and hash in unpadded B64.
namespace kinloom::vault::phc {

struct PhcString {
    std::string algorithm;
    std::optional<std::uint32_t> version;
    std::vector<std::pair<std::string, std::string>> params;  // in written order
    std::optional<std::string> salt;                          // B64 text, checked
    std::optional<std::vector<std::uint8_t>> hash;            // decoded

    // The value of parameter `name`, if written.
    std::optional<std::string_view> param(std::string_view name) const;
};

// Checks the grammar and the B64 of salt and hash; the values' meaning is the
// caller's. The error describes the first fault.
std::expected<PhcString, std::string> parse(std::string_view text);

// "$<algorithm>$v=<version>$m=..,t=..,p=..$<salt>$<hash>".
std::string write_argon2(std::string_view algorithm, std::uint32_t version, std::uint32_t m_cost, std::uint32_t t_cost,
                         std::uint32_t lanes, std::span<const std::uint8_t> salt, std::span<const std::uint8_t> hash);

}  // namespace kinloom::vault::phc
