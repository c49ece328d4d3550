/*
 * Decides which URLs may be contacted and turns the hrefs in a server's answers into absolute URLs
 * or comparable keys. It works on plain text without a full URL parser: `path_start` finds where
 * the path begins, and `origin_of`, `resolve` and `href_key` build on it. No state is kept. A key
 * from `href_key` is decoded, so it serves for comparison and not as an address to request.
 */
#include "url.hpp"

#include <cctype>

namespace kinloom::carddav {

namespace {

// `prefix` must be given in lower case: only `text` is lowered, so a capital in the prefix would
// never match.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

std::size_t path_start(std::string_view url) {
    std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return 0;
    std::size_t slash = url.find('/', scheme + 3);
    return slash == std::string_view::npos ? url.size() : slash;
}

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool allowed_url(std::string_view url) {
    if (starts_with_nocase(url, "https://")) return true;
    if (!starts_with_nocase(url, "http://")) return false;
    std::string_view rest = url.substr(7);
    if (auto at = rest.find('@'); at != std::string_view::npos && at < rest.find('/')) rest.remove_prefix(at + 1);
    for (std::string_view host : {"127.0.0.1", "localhost", "[::1]"}) {
        // The host must end right here, or "localhost.example" would pass for this machine.
        if (starts_with_nocase(rest, host) &&
            (rest.size() == host.size() || rest[host.size()] == ':' || rest[host.size()] == '/'))
            return true;
    }
    return false;
}

std::string origin_of(std::string_view url) { return std::string(url.substr(0, path_start(url))); }

std::string resolve(std::string_view base, std::string_view href) {
    if (starts_with_nocase(href, "http://") || starts_with_nocase(href, "https://")) return std::string(href);
    if (href.starts_with('/')) return origin_of(base) + std::string(href);
    std::string_view dir = base.substr(0, base.rfind('/') + 1);
    return std::string(dir) + std::string(href);
}

std::string href_key(std::string_view href) {
    std::string_view path = href;
    if (starts_with_nocase(href, "http://") || starts_with_nocase(href, "https://"))
        path = href.substr(path_start(href));
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        // "%2F" becomes 2 * 16 + 15 = 47, a slash; a "%" without two hex digits after it stays as
        // it is.
        if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 && hex(path[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hex(path[i + 1]) * 16 + hex(path[i + 2])));
            i += 2;
        } else {
            out.push_back(path[i]);
        }
    }
    return out;
}

std::string encode_segment(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string as_collection(std::string url) {
    if (url.empty() || url.back() != '/') url.push_back('/');
    return url;
}

}  // namespace kinloom::carddav
