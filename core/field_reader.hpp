#pragma once

#include <nlohmann/json.hpp>

#include "decode.hpp"

// Request structs read field by field from a JSON object.
namespace kinloom {

// Reads an object's fields one by one; the first problem wins.
class FieldReader {
public:
    explicit FieldReader(const nlohmann::json& object) : object_(object) {}

    void required(const char* key, std::string& out);
    void optional(const char* key, std::optional<std::string>& out);
    void required_i32(const char* key, std::int32_t& out);
    void optional_i64(const char* key, std::optional<std::int64_t>& out);
    void required_bool(const char* key, bool& out);

    const std::optional<std::string>& error() const { return error_; }

private:
    const nlohmann::json* find_required(const char* key);

    const nlohmann::json& object_;
    std::optional<std::string> error_;
};

// A struct read from a JSON object by `fill(FieldReader&, T&)`.
template <class T, class Fill>
std::expected<T, DecodeError> decode_struct(const nlohmann::json& value, std::string_view struct_name, Fill fill) {
    if (!value.is_object()) return std::unexpected(invalid_type(value, "struct " + std::string(struct_name)));
    T out{};
    FieldReader reader(value);
    fill(reader, out);
    if (reader.error()) return std::unexpected(*reader.error());
    return out;
}

}  // namespace kinloom
