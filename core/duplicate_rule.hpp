#pragma once

#include <string>
#include <string_view>

// When two contacts are one person: the same name and the same phone or
// e-mail, or the same name and neither has a phone or e-mail. The import and
// the address-book sync's first pairing both ask this.
namespace kinloom {

// A phone's digits, without a leading country code +86 or 0086: the same
// number written "+86 138-0000 (0000)" and "13800000000".
std::string phone_key(std::string_view phone);
// Trimmed, ASCII lower-cased.
std::string email_key(std::string_view email);
// Trimmed, each run of inner white space as one space.
std::string name_key(std::string_view name);

struct PersonKeys {
    std::string name, phone, email;  // the keys above
};

PersonKeys person_keys(std::string_view name, std::string_view phone, std::string_view email);
bool same_person(const PersonKeys& a, const PersonKeys& b);

}  // namespace kinloom
