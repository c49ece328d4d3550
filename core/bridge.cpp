/*
 * Takes a command from its name to a reply: find the row, check who is calling, then hand over to
 * the row's own function. Both forms of invoke make these checks in the same order, before any
 * argument is read. Failures travel as a Reply whose json is already a quoted JSON string, which
 * error_object relies on.
 */
#include "bridge.hpp"

#include "command_row.hpp"

namespace kinloom {

namespace command_row {

// Reply keeps the kind as a view, so it must point to text that outlives the reply, such as a
// literal.
Reply reject(std::string_view text, std::string_view kind) { return {false, json_out::quote(text), kind}; }

Reply reject(const AppError& error) { return reject(error.message(), error.kind_name()); }

Reply bad_args(std::string_view key, std::string_view command, std::string_view detail) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(detail);
    return reject(text, kInvalidArgs);
}

// An empty result means the command may go on. The key is checked first, so a locked state answers
// without reading the store.
std::optional<Reply> refuse_at_gate(AppState& state, const CommandRow& row) {
    if (row.gate == Gate::Open) return std::nullopt;
    if (auto key = state.require_unlocked(); !key) return reject(key.error());
    // Another copy of the program may have wiped the notebook or set a new
    // password meanwhile: what was unlocked is gone, so lock.
    if (!state.vault_unchanged()) {
        // vault_unchanged has already closed the store; this drops the key and empties the search
        // cache. The caller gets the same error as for any locked notebook.
        state.lock();
        return reject(AppError::app_locked());
    }
    return std::nullopt;
}

void encode(std::string& out, bool value) { json_out::append_bool(out, value); }
void encode(std::string& out, const std::string& text) { json_out::append_string(out, text); }
// Replaces the whole buffer, where the other two append to it.
void encode(std::string& out, json_out::Encoded&& value) { out = std::move(value.text); }

}  // namespace command_row

namespace {

const CommandRow* find_command(std::string_view name) {
    for (const auto& row : command_table()) {
        if (row.name == name) return &row;
    }
    return nullptr;
}

Reply not_found(std::string_view name) {
    return command_row::reject("Command " + std::string(name) + " not found", "unknown_command");
}

std::optional<Reply> refuse_caller(const CommandRow& row, Caller caller) {
    if (row.reach == Reach::RunnerOnly && caller == Caller::Document)
        return command_row::reject(
            "invoke refused: " + std::string(row.name) + " names a file, so only the headless runner may use it",
            "refused");
    return std::nullopt;
}

}  // namespace

Reply invoke(AppState& state, std::string_view name, const nlohmann::json& args, Caller caller) {
    const CommandRow* row = find_command(name);
    if (!row) return not_found(name);
    if (auto refused = refuse_caller(*row, caller)) return std::move(*refused);
    return row->run(state, *row, args);
}

Reply invoke(AppState& state, std::string_view name, std::string_view args_json, Caller caller) {
    const CommandRow* row = find_command(name);
    if (!row) return not_found(name);
    if (auto refused = refuse_caller(*row, caller)) return std::move(*refused);
    if (row->run_text) {
        // An empty result from the quick path is no error: the text is then parsed in the usual
        // way below.
        if (auto reply = row->run_text(state, *row, args_json)) return std::move(*reply);
    }
    // The last argument turns exceptions off, so malformed text comes back as a discarded value.
    auto args = nlohmann::json::parse(args_json, nullptr, false);
    if (args.is_discarded())
        return command_row::reject("invalid arguments: not a JSON object", command_row::kInvalidArgs);
    return row->run(state, *row, args);
}

// Meant for failed replies: reply.json goes in unquoted because it is a JSON string already. An
// empty kind is reported as "database".
std::string error_object(const Reply& reply) {
    std::string out = "{\"message\":";
    out += reply.json;
    out += ",\"kind\":";
    json_out::append_string(out, reply.kind.empty() ? std::string_view("database") : reply.kind);
    out += "}";
    return out;
}

}  // namespace kinloom
