/*
 * Turns a WebDAV multistatus document into plain structs with libxml2. parse_multistatus checks
 * the root, then read_response handles each response element and passes the properties of
 * successful propstats to read_props. The helpers match elements by namespace URI and copy text
 * out as std::string, so the result holds no pointers into the document, which is freed on return.
 * xml_escape serves the other direction, for text put into a request.
 */
#include "multistatus.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace kinloom::carddav {

namespace {

constexpr const char* kDav = "DAV:";
constexpr const char* kCardDav = "urn:ietf:params:xml:ns:carddav";

// Compares the namespace URI, not the prefix, so `<D:href>` and `<href xmlns="DAV:">` both match.
// An element without a namespace never does, and the null tests must precede the strcmp.
bool is(const xmlNode* node, const char* ns, const char* name) {
    return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Looks at direct children only; an element of the same name nested deeper is not found.
const xmlNode* child(const xmlNode* node, const char* ns, const char* name) {
    for (const xmlNode* c = node->children; c; c = c->next)
        if (is(c, ns, name)) return c;
    return nullptr;
}

// xmlNodeGetContent returns a fresh copy that the caller has to release with xmlFree, hence the
// unique_ptr. A null result becomes an empty string.
std::string text_of(const xmlNode* node) {
    std::unique_ptr<xmlChar, decltype(xmlFree)> content(xmlNodeGetContent(node), xmlFree);
    return content ? std::string(reinterpret_cast<const char*>(content.get())) : std::string();
}

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    std::size_t start = text.find_first_not_of(space);
    if (start == std::string::npos) return {};
    std::size_t end = text.find_last_not_of(space);
    return text.substr(start, end - start + 1);
}

// "HTTP/1.1 404 Not Found" → 404.
int status_code(const xmlNode* status) {
    std::string line = text_of(status);
    std::size_t space = line.find(' ');
    // Without a space there is no code to read, and 0 falls outside the 2xx test in read_response.
    // Otherwise atoi stops at the first character after the digits.
    if (space == std::string::npos) return 0;
    return std::atoi(line.c_str() + space + 1);
}

// No value means the property held no href, which differs from an href that is present but empty.
std::optional<std::string> href_inside(const xmlNode* prop) {
    if (const xmlNode* href = child(prop, kDav, "href")) return trimmed(text_of(href));
    return std::nullopt;
}

// A property that is present but empty still sets its optional, so a caller can tell it from one
// the server left out. The card text in address-data is kept untrimmed, while the short values
// lose the white space of the XML layout.
void read_props(const xmlNode* prop, DavResponse& out) {
    for (const xmlNode* p = prop->children; p; p = p->next) {
        if (is(p, kDav, "getetag")) {
            out.etag = trimmed(text_of(p));
        } else if (is(p, kCardDav, "address-data")) {
            out.address_data = text_of(p);
        } else if (is(p, kDav, "displayname")) {
            out.displayname = trimmed(text_of(p));
        } else if (is(p, kDav, "current-user-principal")) {
            out.current_user_principal = href_inside(p);
        } else if (is(p, kCardDav, "addressbook-home-set")) {
            out.addressbook_home_set = href_inside(p);
        } else if (is(p, kDav, "resourcetype")) {
            out.is_addressbook = child(p, kCardDav, "addressbook") != nullptr;
        }
    }
}

DavResponse read_response(const xmlNode* node) {
    DavResponse out;
    for (const xmlNode* c = node->children; c; c = c->next) {
        // Only the first non-empty href is kept; later ones in the same response are ignored.
        if (is(c, kDav, "href") && out.href.empty()) {
            out.href = trimmed(text_of(c));
        } else if (is(c, kDav, "status")) {
            out.status = status_code(c);
        } else if (is(c, kDav, "propstat")) {
            const xmlNode* status = child(c, kDav, "status");
            const xmlNode* prop = child(c, kDav, "prop");
            // Servers group properties by outcome, and those in a 404 group carry no value. Any
            // 2xx code is accepted (204 / 100 is 2, 404 / 100 is 4), as is a propstat without a
            // status.
            if (prop && (!status || status_code(status) / 100 == 2)) read_props(prop, out);
        }
    }
    return out;
}

}  // namespace

std::optional<Multistatus> parse_multistatus(std::string_view xml) {
    // No network, no entity expansion, no DTD: a server's answer is data only.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "multistatus.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE),
        xmlFreeDoc);
    // Text that can't be parsed and well-formed XML with another root, such as an XHTML error
    // page, both give nothing. A multistatus without responses is valid and gives an empty list.
    if (!doc) return std::nullopt;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !is(root, kDav, "multistatus")) return std::nullopt;
    Multistatus out;
    for (const xmlNode* c = root->children; c; c = c->next) {
        if (is(c, kDav, "response"))
            out.responses.push_back(read_response(c));
        else if (is(c, kDav, "sync-token"))
            out.sync_token = trimmed(text_of(c));
    }
    return out;
}

// Works character by character, so an ampersand it has just written is never escaped again:
// `a<b&c` becomes `a&lt;b&amp;c`. Text that is already escaped would be escaped a second time.
std::string xml_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace kinloom::carddav
