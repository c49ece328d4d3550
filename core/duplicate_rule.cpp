/*
 * Reduces names, phones and e-mails to comparison keys and decides from the keys whether two
 * contacts match. same_person compares the strings exactly as given, so both sides must come from
 * person_keys; raw text would miss matches that differ only in spacing or punctuation.
 */
#include "duplicate_rule.hpp"

#include "tags.hpp"

namespace kinloom {

std::string phone_key(std::string_view phone) {
    std::string_view trimmed = trim_white_space(phone);
    std::string digits;
    for (char c : trimmed)
        if (c >= '0' && c <= '9') digits.push_back(c);
    // The plus sign is looked for in the trimmed text because digits no longer holds it. Without a
    // plus, a leading 86 stays: "8613800000000" keeps all 13 digits.
    if (trimmed.starts_with('+') && digits.starts_with("86"))
        digits.erase(0, 2);
    else if (digits.starts_with("0086"))
        digits.erase(0, 4);
    return digits;
}

std::string email_key(std::string_view email) {
    std::string key(trim_white_space(email));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::string name_key(std::string_view name) {
    std::string_view rest = trim_white_space(name);
    std::string key;
    while (!rest.empty()) {
        // The next white-space run, found by trimming what follows each character.
        std::size_t length = 1;
        auto lead = static_cast<unsigned char>(rest[0]);
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        // A multi-byte character cut off at the end of the name would otherwise make remove_prefix
        // run past the view.
        if (length > rest.size()) length = rest.size();
        std::string_view ch = rest.substr(0, length);
        if (trim_white_space(ch).empty()) {
            std::string_view after = trim_white_space(rest);
            if (key.empty() || key.back() != ' ') key.push_back(' ');
            rest = after;
            continue;
        }
        key.append(ch);
        rest.remove_prefix(length);
    }
    return key;
}

PersonKeys person_keys(std::string_view name, std::string_view phone, std::string_view email) {
    return {name_key(name), phone_key(phone), email_key(email)};
}

// An empty phone or e-mail never counts as a match, so a contact with only a phone differs from a
// namesake with only an e-mail. The relation is not transitive: a namesake holding both that phone
// and that e-mail matches each of them.
bool same_person(const PersonKeys& a, const PersonKeys& b) {
    if (a.name != b.name) return false;
    if (!a.phone.empty() && a.phone == b.phone) return true;
    if (!a.email.empty() && a.email == b.email) return true;
    return a.phone.empty() && a.email.empty() && b.phone.empty() && b.email.empty();
}

}  // namespace kinloom
