#pragma once

#include <string>
#include <string_view>

// The few URL rules the client needs: which addresses it talks to, and how
// a server's hrefs (paths, full URLs, percent-encoded or not) are resolved
// and compared.
namespace kinloom::carddav {

// https anywhere; http only to this machine (tests, a server on the desktop).
bool allowed_url(std::string_view url);

// "https://host:port" of a URL, without a path.
std::string origin_of(std::string_view url);

// An href as the server wrote it, made absolute against `base`.
std::string resolve(std::string_view base, std::string_view href);

// The path of an href or URL, percent-decoded, for matching one server
// answer to another whatever its spelling.
std::string href_key(std::string_view href);

// `text` percent-encoded for a path segment.
std::string encode_segment(std::string_view text);

// `url` ending in "/".
std::string as_collection(std::string url);

}  // namespace kinloom::carddav
