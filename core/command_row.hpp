#pragma once

#include <openssl/crypto.h>

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "api_shape.hpp"
#include "app_state.hpp"
#include "bridge.hpp"
#include "decode.hpp"
#include "json_writer.hpp"
#include "records.hpp"

// How a command table row is built: a handler and the arguments it takes,
// each named by its key in the request's arguments object. The dispatcher
// decodes every argument first, then applies the row's gate, then calls.
namespace kinloom::command_row {

// A key as a template argument.
template <std::size_t N>
struct Key {
    char text[N];
    constexpr Key(const char (&s)[N]) { std::copy_n(s, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// One argument: required unless T is std::optional (then a missing key and
// null both mean absent).
template <Key K, class T>
struct Arg {
    static constexpr std::string_view key = K.view();
    using type = T;
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
struct optional_value {
    using type = T;
};
template <class T>
struct optional_value<std::optional<T>> {
    using type = T;
};

// The kind of every argument the decoder or the command refuses.
inline constexpr std::string_view kInvalidArgs = "invalid_args";

Reply reject(std::string_view text, std::string_view kind);
Reply reject(const AppError& error);
Reply bad_args(std::string_view key, std::string_view command, std::string_view detail);
// The gate column applied: an error reply while the vault is locked.
std::optional<Reply> refuse_at_gate(AppState& state, const CommandRow& row);

void encode(std::string& out, bool value);
void encode(std::string& out, const std::string& text);
void encode(std::string& out, json_out::Encoded&& value);
template <class T>
void encode(std::string& out, const T& value) {
    append_json(out, value);
}

template <class T>
Reply finish(Result<T>&& outcome) {
    if (!outcome) return reject(outcome.error());
    Reply reply{true, {}};
    if constexpr (std::is_void_v<T>) {
        reply.json = "null";
    } else {
        encode(reply.json, std::move(*outcome));
    }
    return reply;
}

template <class A>
std::optional<Reply> decode_arg(std::string_view command, const nlohmann::json& args, typename A::type& out) {
    using T = typename A::type;
    const nlohmann::json* value = nullptr;
    if (args.is_object()) {
        auto it = args.find(A::key);
        if (it != args.end()) value = &*it;
    }
    if constexpr (is_optional<T>::value) {
        if (!value || value->is_null()) return std::nullopt;
        auto decoded = decode<typename T::value_type>(*value);
        if (!decoded) return bad_args(A::key, command, decoded.error());
        out = std::move(*decoded);
    } else {
        if (!value)
            return bad_args(A::key, command,
                            "command " + std::string(command) + " missing required key " + std::string(A::key));
        auto decoded = decode<T>(*value);
        if (!decoded) return bad_args(A::key, command, decoded.error());
        out = std::move(*decoded);
    }
    return std::nullopt;
}

// Text arguments include passwords: leave no copy of them behind here.
template <class T>
void cleanse(T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        OPENSSL_cleanse(value.data(), value.size());
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        if (value) OPENSSL_cleanse(value->data(), value->size());
    }
}

template <auto Handler, class... Args>
Reply run(AppState& state, const CommandRow& row, const nlohmann::json& args) {
    std::tuple<typename Args::type...> values;
    std::optional<Reply> problem;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((problem || (problem = decode_arg<Args>(row.name, args, std::get<I>(values)))), ...);
    }
    (std::index_sequence_for<Args...>{});
    if (!problem) problem = refuse_at_gate(state, row);
    Reply reply =
        problem ? std::move(*problem) : std::apply([&](auto&... v) { return finish(Handler(state, v...)); }, values);
    std::apply([](auto&... v) { (cleanse(v), ...); }, values);
    return reply;
}

// A row's quick path: `Read(text)` gives the handler's arguments as a tuple,
// or nothing for the usual decoding. The gate is applied after reading, as
// `run` applies it after decoding.
template <auto Handler, auto Read>
std::optional<Reply> run_text(AppState& state, const CommandRow& row, std::string_view text) {
    auto values = Read(text);
    if (!values) return std::nullopt;
    if (auto refused = refuse_at_gate(state, row)) return refused;
    return std::apply([&](auto&... v) { return finish(Handler(state, v...)); }, *values);
}

// The shape of a row for the document: each argument's key and type and the
// reply's type (`Answer`, for handlers that answer with JSON already encoded).
template <class Answer, class... Args>
void shape(api::CommandShape& out) {
    (out.args.push_back({Args::key, api::Ts<typename optional_value<typename Args::type>::type>::text(),
                         is_optional<typename Args::type>::value}),
     ...);
    out.reply = api::Ts<Answer>::text();
}

template <class F>
struct returns;
template <class R, class... P>
struct returns<R (*)(P...)> {
    using type = R;
};

// What a row is besides its handler and arguments.
struct Spec {
    std::string_view name;
    Gate gate;
    Access access;
    Reach reach = Reach::Anywhere;
};

// A row whose reply type is the handler's own.
template <auto Handler, class... Args>
constexpr CommandRow row(Spec spec) {
    using Answer = typename returns<decltype(Handler)>::type;
    return {spec.name, spec.gate, spec.access, spec.reach, run<Handler, Args...>, nullptr, shape<Answer, Args...>};
}

// A row whose handler answers with encoded JSON, described as `As`.
template <class As, auto Handler, class... Args>
constexpr CommandRow row_as(Spec spec) {
    return {spec.name, spec.gate, spec.access, spec.reach, run<Handler, Args...>, nullptr, shape<As, Args...>};
}

// A row with the quick path for arguments that arrive as text.
template <auto Handler, auto Read>
constexpr CommandRow with_text(CommandRow base) {
    base.run_text = run_text<Handler, Read>;
    return base;
}

}  // namespace kinloom::command_row
