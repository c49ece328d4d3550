#pragma once

#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// What the address-book client needs of HTTP: one request at a time, an
// answer or the reason none came. The tests' fakes and libcurl both fit it.
namespace kinloom::carddav {

struct HttpRequest {
    std::string method;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpResponse {
    long status = 0;
    std::string etag;      // the ETag header as sent, quotes kept; empty when none
    std::string location;  // where a created resource ended up, when the server says
    std::string body;
};

// No answer at all: the text says why, in words a user can act on.
using HttpResult = std::expected<HttpResponse, std::string>;

class Transport {
public:
    virtual ~Transport() = default;
    virtual HttpResult send(const HttpRequest& request) = 0;
};

struct Credentials {
    std::string username;
    std::string password;
};

// libcurl over one connection kept open between requests: Basic or Digest,
// whichever the server asks for, the system's CA certificates, a time limit
// on every request. Plain HTTP only to this machine itself.
std::unique_ptr<Transport> make_curl_transport(Credentials credentials, long timeout_seconds = 30);

}  // namespace kinloom::carddav
