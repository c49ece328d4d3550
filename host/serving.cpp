/*
 * String rules behind the document's scheme: which packed file answers a path, which type and
 * policy header go with it, and which command an invoke path names. Nothing here opens a file;
 * resolve_packed_path learns what exists only through its callback. Paths come in two forms:
 * resolve_packed_path wants them decoded, while invoked_command does its own decoding. The header
 * decision builds on the content type, so an edit to the type table can also change which files
 * carry the policy.
 */
#include "serving.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace kinloom::host {

namespace {

// A path that climbs out of the root is never a packed file; treat it like
// any other unknown path rather than trusting the lookup to refuse it.
bool has_dot_segment(std::string_view path) {
    std::size_t start = 0;
    // `<=` allows one last round with start at the very end, where substr still works and yields
    // an empty segment. "/a/.." is checked as "", "a" and "..", and the last one matches; "/a..b"
    // passes because segments are compared whole.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..") return true;
        start = end + 1;
    }
    return false;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 may have.
std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

// "/notes/" skips the exact test because of its trailing slash, becomes base "/notes", then tries
// "/notes.html", "/notes/index.html" and finally "/index.html". An unusable path is not an error
// either: it goes straight to the index fallback.
std::optional<std::string> resolve_packed_path(std::string_view request_path,
                                               const std::function<bool(const std::string&)>& exists) {
    static const std::string kIndex = "/index.html";
    std::string path(request_path);
    if (path.empty() || path == "/") path = kIndex;
    if (path.front() != '/') path.insert(path.begin(), '/');

    // An embedded NUL would end the name early once a lookup passes it on as a C string, so the
    // file tested would not be the path returned.
    const bool usable = !has_dot_segment(path) && path.find('\0') == std::string::npos;
    if (usable) {
        if (path.back() != '/' && exists(path)) return path;
        std::string base = path;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        for (const char* suffix : {".html", "/index.html"}) {
            std::string candidate = base + suffix;
            if (exists(candidate)) return candidate;
        }
    }
    if (exists(kIndex)) return kIndex;
    return std::nullopt;
}

std::string_view content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kTypes{{
        {".html", "text/html"},
        {".htm", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".txt", "text/plain"},
    }};
    // The directory part is cut off first, so the dot in "/v1.2/readme" is not taken for an
    // extension. The last dot of the name decides: "app.js.map" is looked up as ".map". A name
    // whose only dot comes first, such as ".json", gets the default type.
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        std::string ext = lower(name.substr(dot));
        for (const auto& [known, type] : kTypes)
            if (ext == known) return type;
    }
    return "application/octet-stream";
}

std::string_view content_security_policy() {
    // The configured directives, plus script-src 'self': the invoke wrapper is
    // a user script, so the document needs no inline script or hash source.
    // No https stand-in origin for asset: — our web view reaches custom schemes
    // directly, and such an origin would be a network address.
    return "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' asset:; script-src 'self'";
}

bool is_worker_script(std::string_view packed_path) {
    constexpr std::string_view kPrefix = "/assets/worker-";
    constexpr std::string_view kSuffix = ".js";
    if (!packed_path.starts_with(kPrefix) || !packed_path.ends_with(kSuffix)) return false;
    std::string_view name = packed_path.substr(kPrefix.size());
    // The size test demands something between prefix and suffix: "/assets/worker-.js" leaves just
    // ".js", 3 characters, and fails, while "a1.js" passes. The slash test keeps out files in
    // deeper directories.
    return name.size() > kSuffix.size() && name.find('/') == std::string_view::npos;
}

bool carries_content_policy(std::string_view packed_path) {
    return content_type_for(packed_path) == "text/html" || is_worker_script(packed_path);
}

// "/.invoke/a%2Fb" gives "a/b": the digits 2 and F make 2 * 16 + 15 = 47, the code of a slash. The
// bare prefix gives an empty name, which is not the same as nullopt.
std::optional<std::string> invoked_command(std::string_view escaped_path) {
    if (!escaped_path.starts_with(kInvokePath)) return std::nullopt;
    std::string_view rest = escaped_path.substr(kInvokePath.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string name;
    name.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            name += rest[i];
            continue;
        }
        // Both digits must lie inside the text: for "%4" the size is 2 and i + 2 is 2, so the
        // escape is rejected before rest[i + 2] could be read.
        if (i + 2 >= rest.size()) return std::nullopt;
        const int high = hex(rest[i + 1]);
        const int low = hex(rest[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return name;
}

}  // namespace kinloom::host
