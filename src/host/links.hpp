#pragma once

#include <string_view>

// Which addresses leave the window. No GTK here.
namespace kinloom::host {

// True for http, https, mailto and tel addresses: the only ones handed to
// the system's default handler.
bool is_external_link(std::string_view uri);

// True when `uri` is on the packed document's own origin.
bool is_document_uri(std::string_view uri);

}  // namespace kinloom::host
