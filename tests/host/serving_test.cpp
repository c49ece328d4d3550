/*
 * Checks how a request path is turned into a packed file, a content type, a security policy or a
 * command name. Path resolution receives its file lookup as a callback, so a set of names stands
 * in for the packed files here. The remaining functions work on the path text alone.
 */
#include "serving.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

namespace kinloom::host {
namespace {

const std::set<std::string> kPacked = {"/index.html", "/assets/app.js", "/about.html", "/docs/index.html",
                                       "/kinloom.svg"};

std::optional<std::string> resolve(std::string_view path, const std::set<std::string>& files = kPacked) {
    return resolve_packed_path(path, [&](const std::string& p) { return files.contains(p); });
}

TEST(ResolvePackedPath, FollowsTheFallbacksInOrder) {
    struct Case {
        const char* request;
        const char* served;
    };
    // The path itself is tried, then the path with ".html", then an index.html beneath it, and
    // finally "/index.html". So "/about" gives "/about.html", "/docs" gives "/docs/index.html",
    // and "/contacts" ends at the document. A missing script also gets the document, not an error.
    const Case cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/app.js", "/assets/app.js"},
        {"/kinloom.svg", "/kinloom.svg"},
        {"kinloom.svg", "/kinloom.svg"},
        {"/about", "/about.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/contacts", "/index.html"},
        {"/no/such/page", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/assets/", "/index.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.request), c.served) << c.request;
}

TEST(ResolvePackedPath, DotSegmentsNeverReachTheLookup) {
    // The lookup records each question and always says yes, so a path with dot segments would be
    // served if it were ever asked about. Only the fallback may appear in the record.
    std::set<std::string> asked;
    auto served = resolve_packed_path("/assets/../../secret", [&](const std::string& p) {
        asked.insert(p);
        return true;  // would answer yes to anything
    });
    EXPECT_EQ(served, "/index.html");
    EXPECT_EQ(asked, std::set<std::string>{"/index.html"});
}

TEST(ResolvePackedPath, NothingWhenTheDocumentIsNotPacked) {
    // The final fallback is looked up like any other file, so without a packed "/index.html" there
    // is no result.
    EXPECT_EQ(resolve("/", {"/assets/app.js"}), std::nullopt);
    EXPECT_EQ(resolve("/assets/app.js", {"/assets/app.js"}), "/assets/app.js");
}

TEST(ContentTypeFor, ChoosesByExtension) {
    struct Case {
        const char* path;
        const char* type;
    };
    // The extension comes from the last path segment and ignores case. A dot in a folder name does
    // not count, nor does one that starts the file name, so "/.html" gets the generic type.
    const Case cases[] = {
        {"/index.html", "text/html"},
        {"/assets/index-QOE3.js", "text/javascript"},
        {"/assets/style-PMkG.css", "text/css"},
        {"/kinloom.svg", "image/svg+xml"},
        {"/ICON.PNG", "image/png"},
        {"/data.json", "application/json"},
        {"/font.woff2", "font/woff2"},
        {"/README", "application/octet-stream"},
        {"/assets.js/blob", "application/octet-stream"},
        {"/.html", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(ContentSecurityPolicy, IsTheConfiguredPolicyWithScriptsFromOurOriginOnly) {
    EXPECT_EQ(content_security_policy(),
              "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' asset:; script-src 'self'");
}

TEST(ContentSecurityPolicy, GoesWithHtmlAndTheWorkerScriptOnly) {
    struct Case {
        const char* path;
        bool worker;
        bool policy;
    };
    // A worker script sits directly in "/assets/" and has at least one character between "worker-"
    // and ".js". Hence "worker-.js" fails for its empty middle and "worker-x/y.js" for its slash.
    // HTML carries the policy without being a worker.
    const Case cases[] = {
        {"/index.html", false, true},
        {"/assets/worker-Cj6uJS_C.js", true, true},
        {"/assets/index-C9Fo3quL.js", false, false},
        {"/assets/style-DsqmY56i.css", false, false},
        {"/assets/worker-.js", false, false},
        {"/assets/worker-x/y.js", false, false},
        {"/assets/worker-x.css", false, false},
        {"/worker-x.js", false, false},
        {"/kinloom.svg", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_worker_script(c.path), c.worker) << c.path;
        EXPECT_EQ(carries_content_policy(c.path), c.policy) << c.path;
    }
}

TEST(ResolvePackedPath, ServesTheWorkerScriptItself) {
    EXPECT_EQ(resolve("/assets/worker-abc.js", {"/index.html", "/assets/worker-abc.js"}), "/assets/worker-abc.js");
}

TEST(InvokedCommand, TakesTheNameAfterTheCommandPathAsBytes) {
    struct Case {
        std::string_view path;
        std::optional<std::string> name;
    };
    using namespace std::string_literals;
    // Escapes are decoded to raw bytes with hex digits in either case, so "a%00b" becomes three
    // bytes with a zero in the middle, and the expected value needs the s suffix to keep its
    // length. An empty name after the prefix is still a name, while a cut-off or non-hex escape,
    // or a path without the full prefix, gives no value.
    const Case cases[] = {
        {"/.invoke/get_contacts", "get_contacts"},
        {"/.invoke/", ""},
        {"/.invoke/%E4%B8%AD%e6%96%87", "中文"},
        {"/.invoke/a%00b", "a\0b"s},
        {"/.invoke/a%2Fb/c", "a/b/c"},
        {"/.invoke/a%2", std::nullopt},
        {"/.invoke/a%zz", std::nullopt},
        {"/.invoke", std::nullopt},
        {"/index.html", std::nullopt},
        {"/assets/.invoke/x", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(invoked_command(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace kinloom::host
