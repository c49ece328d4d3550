#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A WebDAV multistatus answer read by namespace, as any server may choose
// its own prefixes. Only what the client asks for is kept, and only from
// propstats whose status is 200.
namespace kinloom::carddav {

struct DavResponse {
    std::string href;
    int status = 0;  // the response's own status line (a removed member: 404); 0 when it has propstats
    std::optional<std::string> etag;
    std::optional<std::string> address_data;
    std::optional<std::string> displayname;
    std::optional<std::string> current_user_principal;
    std::optional<std::string> addressbook_home_set;
    bool is_addressbook = false;
};

struct Multistatus {
    std::vector<DavResponse> responses;
    std::optional<std::string> sync_token;
};

// Nothing when the text is no multistatus document.
std::optional<Multistatus> parse_multistatus(std::string_view xml);

// `text` escaped for an XML text node.
std::string xml_escape(std::string_view text);

}  // namespace kinloom::carddav
