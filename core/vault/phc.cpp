/*
 * Reads and writes PHC strings. The parser cuts the text at each "$" and walks the pieces with one
 * index, taking version, parameters, salt and hash in that order and skipping an optional part
 * when the piece does not have its form; a piece left over at the end is an error. The first fault
 * ends the parse and travels back as text through std::expected. The writer goes the other way,
 * fills in every part and leaves the validity of its arguments to the caller.
 */
#include "phc.hpp"

#include <charconv>

#include "base64.hpp"

namespace kinloom::vault::phc {

namespace {

constexpr std::size_t kMaxNameLength = 32;
constexpr std::size_t kMaxValueLength = 64;

bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool is_value_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '+' ||
           c == '.' || c == '-';
}

std::expected<void, std::string> check_name(std::string_view name, std::string_view what) {
    if (name.empty()) return std::unexpected("empty " + std::string(what));
    if (name.size() > kMaxNameLength) return std::unexpected(std::string(what) + " too long");
    for (char c : name)
        if (!is_name_char(c)) return std::unexpected("invalid character in " + std::string(what));
    return {};
}

// Takes one pair per comma, so written order is kept. A trailing comma, as in "m=8,", leaves an
// empty last pair that fails for want of "=".
std::expected<std::vector<std::pair<std::string, std::string>>, std::string> parse_params(std::string_view field) {
    std::vector<std::pair<std::string, std::string>> params;
    while (true) {
        const std::size_t comma = field.find(',');
        const std::string_view pair = field.substr(0, comma);
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) return std::unexpected("parameter without \"=\"");
        const std::string_view name = pair.substr(0, eq);
        // Only the first "=" splits: "a=b=c" gives the value "b=c", which is_value_char then
        // refuses.
        const std::string_view value = pair.substr(eq + 1);
        if (auto ok = check_name(name, "parameter name"); !ok) return std::unexpected(ok.error());
        if (value.empty()) return std::unexpected("empty value for parameter " + std::string(name));
        if (value.size() > kMaxValueLength)
            return std::unexpected("value of parameter " + std::string(name) + " too long");
        for (char c : value)
            if (!is_value_char(c)) return std::unexpected("invalid character in parameter " + std::string(name));
        // A repeated name is refused because param returns the first match and would silently hide
        // the second.
        for (const auto& seen : params)
            if (seen.first == name) return std::unexpected("duplicate parameter " + std::string(name));
        params.emplace_back(name, value);
        if (comma == std::string_view::npos) break;
        field.remove_prefix(comma + 1);
    }
    return params;
}

}  // namespace

// The view points into this object's own params and must not outlive them.
std::optional<std::string_view> PhcString::param(std::string_view name) const {
    for (const auto& [key, value] : params)
        if (key == name) return value;
    return std::nullopt;
}

std::expected<PhcString, std::string> parse(std::string_view text) {
    if (text.empty() || text.front() != '$') return std::unexpected("missing leading \"$\"");

    std::vector<std::string_view> fields;
    std::string_view rest = text.substr(1);
    while (true) {
        const std::size_t dollar = rest.find('$');
        fields.push_back(rest.substr(0, dollar));
        if (dollar == std::string_view::npos) break;
        rest.remove_prefix(dollar + 1);
    }
    // This refuses "$argon2id$", whose trailing "$" yields an empty second piece.
    for (auto field : fields)
        if (field.empty()) return std::unexpected("empty field");

    PhcString out;
    std::size_t i = 0;
    if (auto ok = check_name(fields[i], "algorithm identifier"); !ok) return std::unexpected(ok.error());
    out.algorithm = fields[i++];

    if (i < fields.size() && fields[i].starts_with("v=")) {
        const std::string_view digits = fields[i].substr(2);
        std::uint32_t version = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), version);
        // The number must fill the whole field: "19x" stops early, 4294967296 overflows 32 bits,
        // and "019" is refused so that each version has one spelling. A lone "0" passes.
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() ||
            (digits.size() > 1 && digits.front() == '0'))
            return std::unexpected("invalid version");
        out.version = version;
        ++i;
    }
    // Unpadded B64 has no "=", so finding one tells parameters from a salt.
    if (i < fields.size() && fields[i].find('=') != std::string_view::npos) {
        auto params = parse_params(fields[i]);
        if (!params) return std::unexpected(params.error());
        out.params = std::move(*params);
        ++i;
    }
    if (i < fields.size()) {
        // Salt bytes are decoded by the verifier; here only their form counts.
        if (auto ok = base64::decode_unpadded(fields[i]); !ok) return std::unexpected("salt: " + ok.error());
        // The pieces are views into the caller's text; copying the salt lets the result outlive
        // it.
        out.salt = std::string(fields[i++]);
    }
    if (i < fields.size()) {
        auto hash = base64::decode_unpadded(fields[i]);
        if (!hash) return std::unexpected("hash: " + hash.error());
        out.hash = std::move(*hash);
        ++i;
    }
    if (i < fields.size()) return std::unexpected("unexpected field after the hash");
    return out;
}

// With version 19, m 8, t 1 and p 1 the middle reads "$v=19$m=8,t=1,p=1". An empty salt or hash
// would leave an empty field, which parse refuses.
std::string write_argon2(std::string_view algorithm, std::uint32_t version, std::uint32_t m_cost, std::uint32_t t_cost,
                         std::uint32_t lanes, std::span<const std::uint8_t> salt, std::span<const std::uint8_t> hash) {
    // Appended piece by piece: a chain of operator+ trips a false -Wrestrict in GCC 12 at -O3.
    std::string out = "$";
    out.append(algorithm);
    out.append("$v=").append(std::to_string(version));
    out.append("$m=").append(std::to_string(m_cost));
    out.append(",t=").append(std::to_string(t_cost));
    out.append(",p=").append(std::to_string(lanes));
    out.append("$").append(base64::encode_unpadded(salt));
    out.append("$").append(base64::encode_unpadded(hash));
    return out;
}

}  // namespace kinloom::vault::phc
