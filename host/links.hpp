#pragma once

#include <string_view>

// Which addresses leave the window. No GTK here.
namespace kinloom::host {

// True for http, https, mailto and tel addresses: the only ones handed to
// the system's default handler.
bool is_external_link(std::string_view uri);

// How a link was followed, as far as the link-opening rule cares.
struct LinkClick {
    bool by_click = false;    // a click on a link, not script or a form
    unsigned button = 0;      // 1 is the primary button
    bool new_window = false;  // the link opens a new window (target "_blank")
    bool control_or_shift = false;
    bool super_or_alt = false;  // where other systems have Command and Option
};

// The link-opening rule: a primary-button click with neither Super nor Alt,
// on a new-window link or with Control or Shift held, on an external address.
bool opens_with_system_handler(std::string_view uri, const LinkClick& click);

// True when `uri` is on the packed document's own origin.
bool is_document_uri(std::string_view uri);

}  // namespace kinloom::host
