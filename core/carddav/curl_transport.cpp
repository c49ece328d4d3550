/*
 * Carries HTTP requests through one libcurl easy handle and turns the outcome into an HttpResponse
 * or a message for the user. send() refuses an unusable handle or URL, resets the handle, sets the
 * options again and performs the transfer; during it, libcurl calls on_header and on_body, which
 * fill the response that lives on send()'s stack. Two things outlast a request: the handle and
 * auth_, the login scheme learned from the server's challenge. Both are changed without a lock, so
 * one transport must not serve two threads at once.
 */
#include <curl/curl.h>
#include <openssl/crypto.h>

#include <cctype>
#include <mutex>
#include <string_view>

#include "transport.hpp"
#include "url.hpp"

namespace kinloom::carddav {

namespace {

// libcurl's global setup has to come before the first easy handle and may not be safe to run from
// two threads at once; call_once covers several transports being built in parallel.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Matches a header name regardless of case. Only the line is lowered, so `name` must be given in
// lower case: "ETag: x" matches "etag" because line[4] is the colon. The size test comes first, so
// that index stays in range.
bool header_is(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
}

// Needs a line header_is has accepted, as it skips the name and its colon unchecked. With
// name_size 4, `ETag: "x1"` plus its line end gives `"x1"`: the quotes belong to the ETag and
// stay.
std::string header_value(std::string_view line, std::size_t name_size) {
    std::string_view value = line.substr(name_size + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
        value.remove_suffix(1);
    return std::string(value);
}

// libcurl hands over a body in pieces, hence the append. Returning anything but the full byte
// count would make it abort the transfer.
size_t on_body(char* data, size_t size, size_t count, void* user) {
    static_cast<HttpResponse*>(user)->body.append(data, size * count);
    return size * count;
}

// libcurl calls this once per header line, and the data has no terminating zero, so the length
// must come from size * count.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* response = static_cast<HttpResponse*>(user);
    std::string_view line(data, size * count);
    // A new status line: an answer after a redirect or a challenge starts afresh.
    if (line.starts_with("HTTP/")) {
        response->etag.clear();
        response->location.clear();
        response->body.clear();
    } else if (header_is(line, "etag")) {
        response->etag = header_value(line, 4);
    } else if (header_is(line, "location")) {
        response->location = header_value(line, 8);
    }
    return size * count;
}

// The handle is owned here and freed in the destructor. The credentials stay in memory for the
// transport's life, since they are set again for every request; the password's bytes are wiped
// before its string is released.
class CurlTransport final : public Transport {
public:
    CurlTransport(Credentials credentials, long timeout) : credentials_(std::move(credentials)), timeout_(timeout) {
        init_curl_once();
        handle_ = curl_easy_init();
    }
    ~CurlTransport() override {
        if (handle_) curl_easy_cleanup(handle_);
        OPENSSL_cleanse(credentials_.password.data(), credentials_.password.size());
    }

    HttpResult send(const HttpRequest& request) override {
        if (!handle_) return std::unexpected(std::string("无法启动网络连接"));
        if (!allowed_url(request.url)) return std::unexpected(std::string("只支持 https 地址（本机可用 http）"));
        CURL* h = handle_;
        // Drops the options of the previous request, such as its method, body and header list,
        // whose memory may be gone by now. Open connections and the DNS cache survive a reset, so
        // reuse still pays.
        curl_easy_reset(h);
        HttpResponse response;
        curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, timeout_);
        // Connecting gets at most 10 seconds of the whole limit: a timeout of 30 gives 10 here, a
        // timeout of 5 gives 5.
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, timeout_ < 10 ? timeout_ : 10L);
        // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program
        // with several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Kinloom/" KINLOOM_VERSION);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &response);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &response);
        if (!credentials_.username.empty()) {
            curl_easy_setopt(h, CURLOPT_USERNAME, credentials_.username.c_str());
            curl_easy_setopt(h, CURLOPT_PASSWORD, credentials_.password.c_str());
            // Until the server has named its scheme, let it choose; then Basic
            // goes with the first request and Digest answers its challenge.
            curl_easy_setopt(h, CURLOPT_HTTPAUTH, auth_);
        }
        if (request.method == "GET") {
            curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
            // POSTFIELDS makes this a POST inside libcurl, and CUSTOMREQUEST replaces just the
            // method word. An empty PUT still takes this path so that it is sent with a body of
            // length 0. libcurl doesn't copy the bytes, so request.body has to live until the
            // transfer ends; the explicit size lets it hold zero bytes.
            if (!request.body.empty() || request.method == "PUT") {
                curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
                curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            }
        }
        // A header name with nothing after the colon removes that header: libcurl won't announce a
        // larger body with "Expect: 100-continue" and wait for the server's go-ahead.
        curl_slist* headers = curl_slist_append(nullptr, "Expect:");
        for (const auto& [name, value] : request.headers) {
            std::string line = name;
            line += ": ";
            line += value;
            headers = curl_slist_append(headers, line.c_str());
        }
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        // Starts out empty so that cause() can tell whether libcurl wrote a detail into it.
        char problem[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, problem);

        CURLcode rc = curl_easy_perform(h);
        curl_slist_free_all(headers);
        if (rc != CURLE_OK) return std::unexpected(cause(rc, problem));
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        // Runs until a scheme is settled. Digest is preferred when the server offers both; an
        // answer without a challenge leaves both bits set, and the next request tries again.
        if (auth_ == (CURLAUTH_BASIC | CURLAUTH_DIGEST)) {
            long used = 0;
            curl_easy_getinfo(h, CURLINFO_HTTPAUTH_AVAIL, &used);
            if (used & CURLAUTH_DIGEST)
                auth_ = CURLAUTH_DIGEST;
            else if (used & CURLAUTH_BASIC)
                auth_ = CURLAUTH_BASIC;
        }
        return response;
    }

private:
    // Common failures get a fixed message; the rest use libcurl's own detail, or its general text
    // for the code when the detail is empty.
    static std::string cause(CURLcode rc, const char* detail) {
        switch (rc) {
            case CURLE_COULDNT_RESOLVE_HOST: return "找不到服务器地址";
            case CURLE_COULDNT_CONNECT: return "服务器拒绝连接";
            case CURLE_OPERATION_TIMEDOUT: return "连接超时";
            case CURLE_PEER_FAILED_VERIFICATION: return "服务器证书无效";
            case CURLE_SSL_CONNECT_ERROR: return "安全连接失败";
            case CURLE_URL_MALFORMAT:
            case CURLE_UNSUPPORTED_PROTOCOL: return "地址无效";
            default: return *detail ? std::string(detail) : std::string(curl_easy_strerror(rc));
        }
    }

    Credentials credentials_;
    long timeout_;
    unsigned long auth_ = CURLAUTH_BASIC | CURLAUTH_DIGEST;
    CURL* handle_ = nullptr;
};

}  // namespace

// A handle that could not be created doesn't show here; it comes back as an error from each
// send().
std::unique_ptr<Transport> make_curl_transport(Credentials credentials, long timeout_seconds) {
    return std::make_unique<CurlTransport>(std::move(credentials), timeout_seconds);
}

}  // namespace kinloom::carddav
