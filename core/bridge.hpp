#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kinloom {

class AppState;

// What a request gets back: `ok` tells resolve from reject; `json` is the
// success value as compact JSON, or the error value as a JSON string.
struct Reply {
    bool ok = false;
    std::string json;
};

// Whether a command needs the vault unlocked.
enum class Gate { Open, Unlocked };

// One row of the command table: the name, the gate, and the function that
// decodes the arguments, applies the gate and calls the handler.
struct CommandRow {
    std::string_view name;
    Gate gate;
    Reply (*run)(AppState&, const CommandRow&, const nlohmann::json&);
    // A quick path for arguments that arrive as text and are too large to
    // build as a JSON tree first: reads them itself, or gives nothing and
    // `run` decodes them the usual way.
    std::optional<Reply> (*run_text)(AppState&, const CommandRow&, std::string_view) = nullptr;
};

// Every command, in a fixed order (command_table.cpp).
std::span<const CommandRow> command_table();

// The core side of the command bridge: name lookup, argument decoding, the
// vault gate, the handler and the encoding of its outcome.
Reply invoke(AppState& state, std::string_view name, const nlohmann::json& args);

// Same, with the arguments object as JSON text (what a host transport carries).
Reply invoke(AppState& state, std::string_view name, std::string_view args_json);

}  // namespace kinloom
