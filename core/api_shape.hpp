#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"

// How the document sees a command's arguments and reply: each C++ type's
// TypeScript type, so the document's `Commands` list is written from the
// command table and never by hand (tools/describe_api.cpp writes it).
namespace kinloom::api {

// A TypeScript type named as the document declares it (ui/src/api/types.ts).
template <std::size_t N>
struct TypeName {
    char text[N];
    constexpr TypeName(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

template <TypeName Name>
struct Named {};

// Ts<T>::text(): T's TypeScript type. Every type a command takes or gives
// needs one; a missing one fails the build of the command table.
template <class T>
struct Ts;

template <>
struct Ts<void> {
    static std::string text() { return "null"; }
};
template <>
struct Ts<std::string> {
    static std::string text() { return "string"; }
};
template <>
struct Ts<bool> {
    static std::string text() { return "boolean"; }
};
template <>
struct Ts<std::int64_t> {
    static std::string text() { return "number"; }
};
template <>
struct Ts<std::int32_t> {
    static std::string text() { return "number"; }
};
template <>
struct Ts<nlohmann::json> {
    static std::string text() { return "unknown"; }
};
template <TypeName Name>
struct Ts<Named<Name>> {
    static std::string text() { return std::string(Name.view()); }
};
template <class T>
struct Ts<std::vector<T>> {
    static std::string text() {
        std::string item = Ts<T>::text();
        return item.find(' ') == std::string::npos ? item + "[]" : "(" + item + ")[]";
    }
};
template <class T>
struct Ts<std::optional<T>> {
    static std::string text() { return Ts<T>::text() + " | null"; }
};
template <class T>
struct Ts<std::expected<T, AppError>> : Ts<T> {};

// One argument of a command: its key, its type, whether it may be left out.
struct ArgShape {
    std::string_view key;
    std::string type;
    bool optional = false;
};

struct CommandShape {
    std::vector<ArgShape> args;
    std::string reply;
};

}  // namespace kinloom::api

// Names a C++ type's TypeScript type (in namespace kinloom::api, at file scope).
#define KINLOOM_TS_NAME(Type, Name)                \
    template <>                                    \
    struct kinloom::api::Ts<Type> {                \
        static std::string text() { return Name; } \
    }
