/*
 * Sorts addresses by their text alone: those on the document's origin, those a system handler may
 * open, and the rest. The link-opening rule adds how the link was followed, and looks at the
 * address last, after the cheaper checks on the click.
 */
#include "links.hpp"

#include <array>
#include <cctype>
#include <string>

#include "app_config.hpp"

namespace kinloom::host {

namespace {

// The scheme of `uri`, lower-cased; empty when it has none.
std::string scheme_of(std::string_view uri) {
    std::size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        // The character tests are undefined for negative values, which a plain char can give for
        // bytes from 0x80 up.
        auto c = static_cast<unsigned char>(uri[i]);
        bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

}  // namespace

bool is_external_link(std::string_view uri) {
    static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "mailto", "tel"};
    std::string scheme = scheme_of(uri);
    for (auto known : kSchemes)
        if (scheme == known) return true;
    return false;
}

bool opens_with_system_handler(std::string_view uri, const LinkClick& click) {
    return click.by_click && click.button == 1 && !click.super_or_alt && (click.new_window || click.control_or_shift) &&
           is_external_link(uri);
}

bool is_document_uri(std::string_view uri) {
    // Exactly the origin followed by a path; "kinloom://localhost.evil/" or
    // "kinloom://localhost:1/" are other origins.
    if (!uri.starts_with(kOrigin)) return false;
    std::string_view rest = uri.substr(kOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace kinloom::host
