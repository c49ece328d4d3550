/*
 * Checks the decisions made about addresses and clicks. One predicate recognises addresses meant
 * for other programs, another recognises the document's own origin, and a third combines the
 * address with the details of the click to decide whether the system handler opens it. All three
 * are called as plain functions on table rows, with no window or web view.
 */
#include "links.hpp"

#include <gtest/gtest.h>

namespace kinloom::host {
namespace {

TEST(IsExternalLink, OnlyWebMailAndPhoneAddresses) {
    struct Case {
        const char* uri;
        bool external;
    };
    // The scheme is compared without regard to case and must be complete: "https" alone has no
    // colon, and "1http" merely contains a known scheme.
    const Case cases[] = {
        {"http://example.com/", true},
        {"https://example.com/a?b#c", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"mailto:someone@example.com", true},
        {"tel:+8613800000000", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"kinloom://localhost/", false},
        {"ftp://example.com/", false},
        {"smb://server/share", false},
        {"https", false},
        {"", false},
        {"/relative/path", false},
        {"1http://example.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_external_link(c.uri), c.external) << c.uri;
}

TEST(IsDocumentUri, OnlyThePackedDocumentsOrigin) {
    struct Case {
        const char* uri;
        bool ours;
    };
    const Case cases[] = {
        {"kinloom://localhost/", true},
        {"kinloom://localhost", true},
        {"kinloom://localhost/assets/index.js", true},
        {"kinloom://localhost?x=1", true},
        {"kinloom://localhost.evil/", false},
        {"kinloom://localhost:8080/", false},
        {"kinloom://other/", false},
        {"https://localhost/", false},
        {"about:blank", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_document_uri(c.uri), c.ours) << c.uri;
}

TEST(OpensWithSystemHandler, OnlyPrimaryClicksOnNewWindowOrModifiedLinks) {
    // Fields not named here keep their defaults, so each of these two clicks has just one reason
    // to leave the document.
    const LinkClick blank{.by_click = true, .button = 1, .new_window = true};
    const LinkClick control{.by_click = true, .button = 1, .control_or_shift = true};
    struct Case {
        const char* what;
        const char* uri;
        LinkClick click;
        bool opens;
    };
    // Opening needs a real click with button 1, a new-window target or Control or Shift, no Super
    // or Alt, and an external address. For instance, the middle button row is the blank click with
    // button 2, and that alone turns it down.
    const Case cases[] = {
        {"new-window link", "https://example.com/", blank, true},
        {"control or shift click", "http://example.com/", control, true},
        {"mailto", "mailto:a@example.com", blank, true},
        {"tel", "tel:10086", control, true},
        {"plain click stays put", "https://example.com/", {.by_click = true, .button = 1}, false},
        {"middle button", "https://example.com/", {.by_click = true, .button = 2, .new_window = true}, false},
        {"with Super or Alt",
         "https://example.com/",
         {.by_click = true, .button = 1, .new_window = true, .super_or_alt = true},
         false},
        {"script, not a click", "https://example.com/", {.button = 0, .new_window = true}, false},
        {"file address", "file:///etc/passwd", blank, false},
        {"javascript address", "javascript:void(0)", control, false},
    };
    for (const auto& c : cases) EXPECT_EQ(opens_with_system_handler(c.uri, c.click), c.opens) << c.what;
}

}  // namespace
}  // namespace kinloom::host
