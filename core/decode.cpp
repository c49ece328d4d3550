/*
 * Converts parsed JSON into C++ values, or into text naming what was found and what was expected.
 * The decode specialisations handle one value each; the FieldReader methods look up a key in an
 * object, convert its value and store it through the out parameter. A reader keeps its first error
 * in error_, and from then on its calls leave their outputs alone, so a fill function can list its
 * fields without checking after each one.
 */
#include "decode.hpp"

#include <limits>

#include "field_reader.hpp"

namespace kinloom {

using nlohmann::json;

std::string describe(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
        case json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
        case json::value_t::number_float: return "floating point `" + v.dump() + "`";
        case json::value_t::string: return "string " + v.dump();
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        default: return "value";
    }
}

std::string invalid_type(const json& v, std::string_view expected) {
    return "invalid type: " + describe(v) + ", expected " + std::string(expected);
}

namespace {

// A whole number within Int's range, else one of two messages. For i32, 5.0 is held as a float and
// gives "invalid type: floating point `5.0`, expected i32", while 2147483648 gives "invalid value:
// integer `2147483648`, expected i32".
template <class Int>
std::expected<Int, DecodeError> decode_int(const json& v, std::string_view name) {
    if (!v.is_number_integer()) return std::unexpected(invalid_type(v, name));
    constexpr auto lo = std::numeric_limits<Int>::min();
    constexpr auto hi = std::numeric_limits<Int>::max();
    // An unsigned number is compared as unsigned: one above the int64 maximum would turn negative
    // if read as signed and could slip under the upper bound.
    bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                       : (v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi);
    if (!fits) return std::unexpected("invalid value: " + describe(v) + ", expected " + std::string(name));
    // Exact for unsigned values too, since the check has already capped them at hi, which is never
    // above the int64 maximum.
    return static_cast<Int>(v.get<std::int64_t>());
}

}  // namespace

template <>
std::expected<std::string, DecodeError> decode<std::string>(const json& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
    return value.get<std::string>();
}

template <>
std::expected<bool, DecodeError> decode<bool>(const json& value) {
    if (!value.is_boolean()) return std::unexpected(invalid_type(value, "a boolean"));
    return value.get<bool>();
}

template <>
std::expected<std::int64_t, DecodeError> decode<std::int64_t>(const json& value) {
    return decode_int<std::int64_t>(value, "i64");
}

template <>
std::expected<json, DecodeError> decode<json>(const json& value) {
    return value;
}

// Null tells the caller to stop, whether an earlier field failed or this key is absent; an earlier
// message is not overwritten. A key holding null is found, so the caller's decode refuses it for
// its type, not as missing.
const json* FieldReader::find_required(const char* key) {
    if (error_) return nullptr;
    auto it = object_.find(key);
    if (it == object_.end()) {
        error_ = std::string("missing field `") + key + "`";
        return nullptr;
    }
    return &*it;
}

void FieldReader::required(const char* key, std::string& out) {
    const json* v = find_required(key);
    if (!v) return;
    if (auto text = decode<std::string>(*v)) {
        out = std::move(*text);
    } else {
        error_ = std::move(text.error());
    }
}

void FieldReader::optional(const char* key, std::optional<std::string>& out) {
    if (error_) return;
    auto it = object_.find(key);
    // A null value counts as absent: out keeps what it held, which under decode_struct is nullopt.
    if (it == object_.end() || it->is_null()) return;
    if (auto text = decode<std::string>(*it)) {
        out = std::move(*text);
    } else {
        error_ = std::move(text.error());
    }
}

void FieldReader::required_i32(const char* key, std::int32_t& out) {
    const json* v = find_required(key);
    if (!v) return;
    if (auto n = decode_int<std::int32_t>(*v, "i32")) {
        out = *n;
    } else {
        error_ = std::move(n.error());
    }
}

void FieldReader::optional_i64(const char* key, std::optional<std::int64_t>& out) {
    if (error_) return;
    auto it = object_.find(key);
    if (it == object_.end() || it->is_null()) return;
    if (auto n = decode_int<std::int64_t>(*it, "i64")) {
        out = *n;
    } else {
        error_ = std::move(n.error());
    }
}

void FieldReader::required_bool(const char* key, bool& out) {
    const json* v = find_required(key);
    if (!v) return;
    if (auto b = decode<bool>(*v)) {
        out = *b;
    } else {
        error_ = std::move(b.error());
    }
}

}  // namespace kinloom
