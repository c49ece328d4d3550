#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kinloom {

class AppState;

// What a request gets back: `ok` tells resolve from reject; `json` is the
// success value as compact JSON, or the error's text as a JSON string, and
// `kind` names the error (AppError::kind_name, or one of the bridge's own:
// "invalid_args", "unknown_command", "refused").
struct Reply {
    bool ok = false;
    std::string json;
    std::string_view kind = {};
};

// A failed reply as one JSON object: {"message": TEXT, "kind": KIND}.
std::string error_object(const Reply& reply);

namespace api {
struct CommandShape;
}

// Whether a command needs the vault unlocked.
enum class Gate { Open, Unlocked };
// Whether a command may change what the document's lists show; the
// document counts the changes it sent by this.
enum class Access { Read, Write };
// Who may send a command: those that name a file are the headless runner's.
enum class Reach { Anywhere, RunnerOnly };
// Who sent a request.
enum class Caller { Runner, Document };

// One row of the command table: the name, the gate, who may send it, and the
// function that decodes the arguments, applies the gate and calls the
// handler.
struct CommandRow {
    std::string_view name;
    Gate gate;
    Access access;
    Reach reach;
    Reply (*run)(AppState&, const CommandRow&, const nlohmann::json&);
    // A quick path for arguments that arrive as text and are too large to
    // build as a JSON tree first: reads them itself, or gives nothing and
    // `run` decodes them the usual way.
    std::optional<Reply> (*run_text)(AppState&, const CommandRow&, std::string_view) = nullptr;
    // The arguments' keys and types and the reply's type, as the document sees them.
    void (*shape)(api::CommandShape&) = nullptr;
};

// Every command, in a fixed order (command_table.cpp).
std::span<const CommandRow> command_table();

// The core side of the command bridge: name lookup, argument decoding, the
// vault gate, the handler and the encoding of its outcome.
Reply invoke(AppState& state, std::string_view name, const nlohmann::json& args, Caller caller = Caller::Runner);

// Same, with the arguments object as JSON text (what a host transport carries).
Reply invoke(AppState& state, std::string_view name, std::string_view args_json, Caller caller = Caller::Runner);

}  // namespace kinloom
