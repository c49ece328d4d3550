#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transport.hpp"

// The CardDAV requests Kinloom makes, over any transport. Failures come
// back as the words the user reads.
namespace kinloom::carddav {

template <class T>
using DavResult = std::expected<T, std::string>;

inline constexpr std::string_view kWrongCredentials = "用户名或密码错误";
inline constexpr std::string_view kNoAddressBooks = "没有找到通讯录";
std::string cannot_connect(std::string_view cause);

struct AddressBook {
    std::string href;
    std::string name;
};

struct SyncAnswer {
    std::vector<std::pair<std::string, std::string>> changed;  // href, ETag
    std::vector<std::string> removed;
    std::string token;
    bool full = false;  // listed from an empty token: every member is in `changed`
};

struct FetchedCard {
    std::string href;
    std::string etag;
    std::string text;
};

struct PutAnswer {
    long status = 0;  // 200/201/204 written, 412 changed meanwhile
    std::string etag;
};

class DavClient {
public:
    explicit DavClient(Transport& transport) : transport_(transport) {}

    // From the address the user typed (a server, a principal or a book):
    // /.well-known/carddav, current-user-principal, addressbook-home-set,
    // then the books under it.
    DavResult<std::vector<AddressBook>> discover(const std::string& url);

    // sync-collection from `token`; an answer other than 207 to a token
    // starts over from an empty one.
    DavResult<SyncAnswer> changes_since(const std::string& book, const std::string& token);

    // addressbook-multiget in batches of 100, matched to the hrefs asked for
    // by href, never by order. A card the server no longer has is left out.
    DavResult<std::vector<FetchedCard>> fetch(const std::string& book, const std::vector<std::string>& hrefs);
    DavResult<std::optional<FetchedCard>> get(const std::string& book, const std::string& href);

    // With `etag` If-Match, without it If-None-Match: *.
    DavResult<PutAnswer> put(const std::string& book, const std::string& href, const std::string& card,
                             const std::optional<std::string>& etag);
    DavResult<long> remove(const std::string& book, const std::string& href, const std::string& etag);

    int requests() const { return requests_; }

private:
    DavResult<HttpResponse> send(const HttpRequest& request);
    DavResult<HttpResponse> propfind(const std::string& url, int depth, std::string_view props);

    Transport& transport_;
    int requests_ = 0;
};

}  // namespace kinloom::carddav
