#pragma once

#include <string_view>

#include "app_state.hpp"
#include "bridge.hpp"

// Requests from the document. The core's backup commands take any path; the
// document never names one. It asks for a backup in Downloads (the host
// reserves the file there) and hands over a chosen backup file chunk by
// chunk (the host keeps it in a temporary file without a name, closed once
// done with). Those commands are rows of the core's table like any other;
// the host does their file work.
namespace kinloom::host {

// kinloom::invoke as the document's caller, with the host's file work in place.
Reply invoke_from_document(AppState& state, std::string_view name, std::string_view args_json);

}  // namespace kinloom::host
