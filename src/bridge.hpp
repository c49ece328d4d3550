#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kinloom {

class AppState;

// What a request gets back: `ok` tells resolve from reject; `json` is the
// success value as compact JSON, or the error value as a JSON string.
struct Reply {
    bool ok = false;
    std::string json;
};

// The core side of the command bridge: name lookup, argument decoding, the
// vault gate, the handler and the encoding of its outcome.
Reply invoke(AppState& state, std::string_view name, const nlohmann::json& args);

// Same, with the arguments object as JSON text (what a host transport carries).
Reply invoke(AppState& state, std::string_view name, std::string_view args_json);

}  // namespace kinloom
