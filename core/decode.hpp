#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

// Decoding of command arguments. The error is the decoder's description
// ("missing field `name`", "invalid type: integer `5`, expected a string").
namespace kinloom {

using DecodeError = std::string;

// How a value of the wrong type is named in a decoder's message.
std::string describe(const nlohmann::json& v);
std::string invalid_type(const nlohmann::json& v, std::string_view expected);

template <class T>
std::expected<T, DecodeError> decode(const nlohmann::json& value);

template <>
std::expected<std::string, DecodeError> decode<std::string>(const nlohmann::json& value);
template <>
std::expected<bool, DecodeError> decode<bool>(const nlohmann::json& value);
template <>
std::expected<std::int64_t, DecodeError> decode<std::int64_t>(const nlohmann::json& value);
// Passed through as it came, for arguments whose handler reads them itself.
template <>
std::expected<nlohmann::json, DecodeError> decode<nlohmann::json>(const nlohmann::json& value);

}  // namespace kinloom
