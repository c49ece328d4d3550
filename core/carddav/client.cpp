/*
 * Turns CardDAV operations into HTTP requests with XML or vCard bodies and turns the replies back
 * into plain structs or a Chinese error text. Each request passes through one private send, which
 * counts it and converts transport failures and 401 into errors, so the callers judge the other
 * statuses themselves. A sync runs from discover, which yields a book's href, to changes_since,
 * which lists changed and removed members, and on to fetch for the card texts. Single cards are
 * read, written and deleted by get, put and remove, where ETags guard against overwriting a newer
 * copy. Between calls the client keeps just the transport reference and the request count; sync
 * tokens and ETags are the caller's to store.
 */
#include "client.hpp"

#include <unordered_map>

#include "multistatus.hpp"
#include "url.hpp"

namespace kinloom::carddav {

namespace {

constexpr std::size_t kBatch = 100;
constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
constexpr std::string_view kXmlType = "application/xml; charset=utf-8";

// A 503, for example, reads "无法连接服务器: 服务器回答 HTTP 503".
std::string status_problem(long status) { return cannot_connect("服务器回答 HTTP " + std::to_string(status)); }

// Fallback name for a book without a displayname: a path of "/anna/contacts/" gives "contacts".
std::string last_segment(std::string_view href) {
    std::string path = href_key(href);
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Without any slash rfind returns npos, and npos + 1 wraps to 0, so the whole path is kept.
    return path.substr(path.rfind('/') + 1);
}

// Ignores trailing slashes, since a server may list a collection as "/anna/contacts/" when it was
// asked for as "/anna/contacts".
bool same_href(std::string_view a, std::string_view b) {
    std::string ka = href_key(a), kb = href_key(b);
    while (!ka.empty() && ka.back() == '/') ka.pop_back();
    while (!kb.empty() && kb.back() == '/') kb.pop_back();
    return ka == kb;
}

}  // namespace

std::string cannot_connect(std::string_view cause) { return "无法连接服务器: " + std::string(cause); }

DavResult<HttpResponse> DavClient::send(const HttpRequest& request) {
    // Counted before sending, so requests that fail are included.
    ++requests_;
    auto answer = transport_.send(request);
    if (!answer) return std::unexpected(cannot_connect(answer.error()));
    if (answer->status == 401) return std::unexpected(std::string(kWrongCredentials));
    return answer;
}

// `props` goes into the body unescaped: it must be well-formed XML that uses only the prefixes D
// and C bound here.
DavResult<HttpResponse> DavClient::propfind(const std::string& url, int depth, std::string_view props) {
    std::string body(kXmlHead);
    body += "<D:propfind xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\"><D:prop>";
    body += props;
    body += "</D:prop></D:propfind>";
    return send({"PROPFIND", url, {{"Depth", std::to_string(depth)}, {"Content-Type", std::string(kXmlType)}}, body});
}

// Tries up to three starting addresses in order and returns the books of the first that leads to
// an address book home, or the single book if a start is itself one.
DavResult<std::vector<AddressBook>> DavClient::discover(const std::string& typed) {
    if (!allowed_url(typed)) return std::unexpected(cannot_connect("只支持 https 地址（本机可用 http）"));
    const std::string origin = origin_of(typed);
    std::vector<std::string> starts;
    // Skipped when the typed address is just the origin, with or without a final slash, because
    // the last start already covers that.
    if (typed.size() > origin.size() + 1) starts.push_back(typed);
    starts.push_back(origin + "/.well-known/carddav");
    starts.push_back(origin + "/");
    constexpr std::string_view kProps =
        "<D:current-user-principal/><C:addressbook-home-set/><D:resourcetype/><D:displayname/>";

    for (const std::string& start : starts) {
        auto first = propfind(start, 0, kProps);
        // A failed send ends the search, so a wrong password is reported as such and not as a
        // missing address book. Another status or an unreadable body merely moves on to the next
        // start.
        if (!first) return std::unexpected(std::move(first.error()));
        if (first->status != 207) continue;
        auto answer = parse_multistatus(first->body);
        if (!answer || answer->responses.empty()) continue;
        const DavResponse& here = answer->responses.front();
        if (here.is_addressbook) {
            std::string name =
                here.displayname && !here.displayname->empty() ? *here.displayname : last_segment(here.href);
            return std::vector<AddressBook>{{href_key(here.href.empty() ? start : here.href), name}};
        }
        // Some servers give the home set only on the principal, which costs one more request. If
        // that yields nothing, `home` stays empty and the next start is tried.
        std::optional<std::string> home = here.addressbook_home_set;
        if (!home && here.current_user_principal) {
            auto principal = propfind(resolve(start, *here.current_user_principal), 0, "<C:addressbook-home-set/>");
            if (!principal) return std::unexpected(std::move(principal.error()));
            if (principal->status == 207)
                if (auto p = parse_multistatus(principal->body); p && !p->responses.empty())
                    home = p->responses.front().addressbook_home_set;
        }
        if (!home) continue;
        const std::string home_url = resolve(start, *home);
        auto listing = propfind(home_url, 1, "<D:resourcetype/><D:displayname/>");
        if (!listing) return std::unexpected(std::move(listing.error()));
        if (listing->status != 207) continue;
        auto books = parse_multistatus(listing->body);
        if (!books) continue;
        std::vector<AddressBook> out;
        // Depth 1 also returns the home itself and other kinds of collection, so only entries
        // marked as address books are kept.
        for (const DavResponse& r : books->responses) {
            if (!r.is_addressbook) continue;
            out.push_back({r.href, r.displayname && !r.displayname->empty() ? *r.displayname : last_segment(r.href)});
        }
        if (!out.empty()) return out;
        // A home that was listed but holds no books settles the matter; the remaining starts are
        // not tried.
        return std::unexpected(std::string(kNoAddressBooks));
    }
    return std::unexpected(std::string(kNoAddressBooks));
}

DavResult<SyncAnswer> DavClient::changes_since(const std::string& book, const std::string& token) {
    auto ask = [&](const std::string& from) {
        std::string body(kXmlHead);
        body += "<D:sync-collection xmlns:D=\"DAV:\"><D:sync-token>";
        body += xml_escape(from);
        body += "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>";
        return send({"REPORT", book, {{"Content-Type", std::string(kXmlType)}}, body});
    };
    auto answer = ask(token);
    if (!answer) return std::unexpected(std::move(answer.error()));
    // An empty token already asks for everything, so it is never retried; a refused token gets
    // exactly one retry from empty. With `full` set, a caller can't rely on `removed` and has to
    // find deletions by what is absent from `changed`.
    bool full = token.empty();
    // An expired or unknown token: Radicale says 403, others 409 or 500.
    if (answer->status != 207 && !token.empty()) {
        answer = ask("");
        if (!answer) return std::unexpected(std::move(answer.error()));
        full = true;
    }
    if (answer->status != 207) return std::unexpected(status_problem(answer->status));
    auto listing = parse_multistatus(answer->body);
    if (!listing) return std::unexpected(cannot_connect("服务器的回答无法读取"));
    SyncAnswer out;
    out.full = full;
    // If the server sends no token this is empty, and passing it to the next call produces a full
    // listing again.
    out.token = listing->sync_token.value_or("");
    for (DavResponse& r : listing->responses) {
        // The collection may appear in its own listing and is not a card.
        if (same_href(r.href, book)) continue;
        // In a sync-collection answer, a 404 on a member means it was deleted.
        if (r.status == 404)
            out.removed.push_back(std::move(r.href));
        else if (r.etag)
            out.changed.emplace_back(std::move(r.href), std::move(*r.etag));
    }
    return out;
}

// All or nothing: an error in any batch discards the cards of earlier ones. 250 hrefs take three
// requests of 100, 100 and 50; an empty list sends none.
DavResult<std::vector<FetchedCard>> DavClient::fetch(const std::string& book, const std::vector<std::string>& hrefs) {
    std::vector<FetchedCard> out;
    for (std::size_t start = 0; start < hrefs.size(); start += kBatch) {
        const std::size_t end = std::min(hrefs.size(), start + kBatch);
        // The values point into `hrefs`, which outlives the map.
        std::unordered_map<std::string, const std::string*> asked;
        std::string body(kXmlHead);
        body +=
            "<C:addressbook-multiget xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:carddav\">"
            "<D:prop><D:getetag/><C:address-data/></D:prop>";
        for (std::size_t i = start; i < end; ++i) {
            asked.emplace(href_key(hrefs[i]), &hrefs[i]);
            body += "<D:href>" + xml_escape(hrefs[i]) + "</D:href>";
        }
        body += "</C:addressbook-multiget>";
        auto answer =
            send({"REPORT", book, {{"Depth", "1"}, {"Content-Type", std::string(kXmlType)}}, std::move(body)});
        if (!answer) return std::unexpected(std::move(answer.error()));
        if (answer->status != 207) return std::unexpected(status_problem(answer->status));
        auto listing = parse_multistatus(answer->body);
        if (!listing) return std::unexpected(cannot_connect("服务器的回答无法读取"));
        for (DavResponse& r : listing->responses) {
            auto found = asked.find(href_key(r.href));
            if (found == asked.end() || !r.address_data || !r.etag) continue;
            // Returns the caller's own spelling of the href, even if the server wrote it
            // differently, so it can be matched to what was asked.
            out.push_back({*found->second, std::move(*r.etag), std::move(*r.address_data)});
            // Erasing the entry means a card the server repeats within a batch is taken once.
            asked.erase(found);
        }
    }
    return out;
}

// A card that is gone (404 or 410) is a success holding an empty optional, distinct from an error.
DavResult<std::optional<FetchedCard>> DavClient::get(const std::string& book, const std::string& href) {
    auto answer = send({"GET", resolve(book, href), {{"Accept", "text/vcard"}}, {}});
    if (!answer) return std::unexpected(std::move(answer.error()));
    if (answer->status == 404 || answer->status == 410) return std::optional<FetchedCard>();
    if (answer->status != 200) return std::unexpected(status_problem(answer->status));
    return std::optional<FetchedCard>(FetchedCard{href, answer->etag, std::move(answer->body)});
}

DavResult<PutAnswer> DavClient::put(const std::string& book, const std::string& href, const std::string& card,
                                    const std::optional<std::string>& etag) {
    HttpRequest request{"PUT", resolve(book, href), {{"Content-Type", "text/vcard; charset=utf-8"}}, card};
    // If-Match lets the write through only while the server's card still has this ETag;
    // If-None-Match with * only if nothing exists at the href.
    if (etag)
        request.headers.emplace_back("If-Match", *etag);
    else
        request.headers.emplace_back("If-None-Match", "*");
    auto answer = send(request);
    if (!answer) return std::unexpected(std::move(answer.error()));
    const long s = answer->status;
    // 412 is handed back as an answer, not an error, so the caller can tell a conflict from a
    // failure.
    if (s != 200 && s != 201 && s != 204 && s != 412) return std::unexpected(status_problem(s));
    return PutAnswer{s, std::move(answer->etag)};
}

DavResult<long> DavClient::remove(const std::string& book, const std::string& href, const std::string& etag) {
    auto answer = send({"DELETE", resolve(book, href), {{"If-Match", etag}}, {}});
    if (!answer) return std::unexpected(std::move(answer.error()));
    const long s = answer->status;
    // 404 and 410 mean the card was already gone and 412 that it changed since `etag`; the caller
    // must look at the returned status to tell them from a deletion.
    if (s != 200 && s != 204 && s != 404 && s != 410 && s != 412) return std::unexpected(status_problem(s));
    return s;
}

}  // namespace kinloom::carddav
