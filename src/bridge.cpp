/*
 * Runs a named command with JSON arguments and turns its outcome into a Reply. Both invoke
 * overloads search kCommands for the name; the matching row decodes the argument if it needs one,
 * calls the handler with the caller's state, and hands the Result to finish. An unknown name,
 * unusable arguments and a handler's error all leave through reject, so the error value is a JSON
 * string in each case. No state is kept here between calls.
 */
#include "bridge.hpp"

#include <openssl/crypto.h>

#include <array>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "app_state.hpp"
#include "commands/commands.hpp"
#include "json_writer.hpp"

namespace kinloom {

namespace {

using nlohmann::json;

Reply reject(std::string_view text) { return {false, json_out::quote(text)}; }

void encode(std::string& out, bool value) { json_out::append_bool(out, value); }
void encode(std::string& out, const std::string& text) { json_out::append_string(out, text); }
// The text is JSON already, so it is moved in rather than quoted again. It replaces `out` instead
// of appending, which fits finish, where the string is still empty.
void encode(std::string& out, json_out::Encoded&& value) { out = std::move(value.text); }
// Takes the remaining result types, which need an append_json overload. The non-template overloads
// above win for bool, strings and an Encoded rvalue.
template <class T>
void encode(std::string& out, const T& value) {
    append_json(out, value);
}

template <class T>
Reply finish(Result<T>&& outcome) {
    if (!outcome) return reject(outcome.error().message());
    Reply reply{true, {}};
    // A void Result holds no value to encode, so this must be decided at compile time: the other
    // branch would not compile for it. The page receives JSON null.
    if constexpr (std::is_void_v<T>) {
        reply.json = "null";
    } else {
        encode(reply.json, std::move(*outcome));
    }
    return reply;
}

// For a missing id the text reads: invalid args `id` for command `delete_contact`: command
// delete_contact missing required key id.
Reply bad_args(std::string_view key, std::string_view command, std::string_view detail) {
    std::string text = "invalid args `";
    text.append(key).append("` for command `").append(command).append("`: ").append(detail);
    return reject(text);
}

// One row per command: a direct call of its handler with the decoded argument.
template <auto Handler>
Reply no_arg(AppState& state, std::string_view, const json&) {
    return finish(Handler(state));
}

// Arguments that are not an object are reported like a missing key. `value` points into `args` and
// is decoded from there, and the handler runs only once decoding has succeeded.
template <class Arg, auto Handler>
Reply with_arg(AppState& state, std::string_view command, const json& args, std::string_view key) {
    const json* value = nullptr;
    if (args.is_object()) {
        auto it = args.find(key);
        if (it != args.end()) value = &*it;
    }
    if (!value)
        return bad_args(key, command, "command " + std::string(command) + " missing required key " + std::string(key));
    auto decoded = decode<Arg>(*value);
    if (!decoded) return bad_args(key, command, decoded.error());
    Reply reply = finish(Handler(state, *decoded));
    // Text arguments include the master password: leave no copy behind.
    if constexpr (std::is_same_v<Arg, std::string>) OPENSSL_cleanse(decoded->data(), decoded->size());
    return reply;
}

// The lambda captures nothing, so it converts to the plain function pointer in Command. It exists
// to supply the key, for which that signature has no parameter.
#define KINLOOM_ARG(Type, handler, key) \
    [](AppState& s, std::string_view c, const json& a) { return with_arg<Type, commands::handler>(s, c, a, key); }

// Has its own row because contactId is optional: absent or null leaves contact_id empty, where
// with_arg would reject a missing key. A value that fails to decode as a string is still rejected.
Reply get_interactions_row(AppState& state, std::string_view command, const json& args) {
    std::optional<std::string> contact_id;
    if (args.is_object()) {
        auto it = args.find("contactId");
        if (it != args.end() && !it->is_null()) {
            auto decoded = decode<std::string>(*it);
            if (!decoded) return bad_args("contactId", command, decoded.error());
            contact_id = std::move(*decoded);
        }
    }
    return finish(commands::get_interactions(state, contact_id));
}

struct Command {
    std::string_view name;
    Reply (*run)(AppState&, std::string_view, const json&);
};

// The size must match the rows. One row too many does not compile, but one too few leaves an entry
// with an empty name and a null `run`, which an empty command name would match.
const std::array<Command, 20> kCommands{{
    {"check_has_master_password", no_arg<commands::check_has_master_password>},
    {"setup_master_password", KINLOOM_ARG(std::string, setup_master_password, "password")},
    {"unlock", KINLOOM_ARG(std::string, unlock, "password")},
    {"lock", no_arg<commands::lock>},
    {"is_unlocked", no_arg<commands::is_unlocked>},
    {"create_contact", KINLOOM_ARG(CreateContactRequest, create_contact, "req")},
    {"get_contacts", no_arg<commands::get_contacts>},
    {"update_contact", KINLOOM_ARG(UpdateContactRequest, update_contact, "req")},
    {"delete_contact", KINLOOM_ARG(std::string, delete_contact, "id")},
    {"create_relation", KINLOOM_ARG(CreateRelationRequest, create_relation, "req")},
    {"get_relations", no_arg<commands::get_relations>},
    {"delete_relation", KINLOOM_ARG(std::string, delete_relation, "id")},
    {"create_interaction", KINLOOM_ARG(CreateInteractionRequest, create_interaction, "req")},
    {"get_interactions", get_interactions_row},
    {"delete_interaction", KINLOOM_ARG(std::string, delete_interaction, "id")},
    {"get_dashboard", no_arg<commands::get_dashboard>},
    {"get_settings", no_arg<commands::get_settings>},
    {"save_settings", KINLOOM_ARG(AppSettings, save_settings, "settings")},
    {"export_data", no_arg<commands::export_data>},
    {"wipe_all_data", no_arg<commands::wipe_all_data>},
}};

}  // namespace

Reply invoke(AppState& state, std::string_view name, const json& args) {
    for (const auto& command : kCommands) {
        if (command.name == name) return command.run(state, command.name, args);
    }
    return reject("Command " + std::string(name) + " not found");
}

Reply invoke(AppState& state, std::string_view name, std::string_view args_json) {
    for (const auto& command : kCommands) {
        // The name is matched before the text is parsed, so an unknown command is reported as not
        // found even when its arguments are malformed.
        if (command.name != name) continue;
        // The `false` turns parse exceptions off; bad syntax comes back as a discarded value
        // instead. Valid JSON of another kind, such as `[]`, goes on to the row, where with_arg
        // treats it as a missing key.
        json args = json::parse(args_json, nullptr, false);
        if (args.is_discarded()) return reject("invalid arguments: not a JSON object");
        return command.run(state, command.name, args);
    }
    return reject("Command " + std::string(name) + " not found");
}

}  // namespace kinloom
