#include "links.hpp"

#include <gtest/gtest.h>

namespace kinloom::host {
namespace {

TEST(IsExternalLink, OnlyWebMailAndPhoneAddresses) {
    struct Case {
        const char* uri;
        bool external;
    };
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

}  // namespace
}  // namespace kinloom::host
