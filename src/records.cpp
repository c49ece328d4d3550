/*
 * Turns records into JSON text and JSON requests back into structs. Writing appends straight to a
 * string, with keys that already hold their punctuation, so nothing is built in between. Reading
 * goes through decode_struct, which checks for an object, lets a FieldReader fill the struct in a
 * fixed order and returns either the whole struct or the first error. The order of the reads
 * therefore decides which message a request with several faults gets, and unknown keys are
 * ignored.
 */
#include "records.hpp"

#include <limits>
#include <nlohmann/json.hpp>

#include "json_writer.hpp"

namespace kinloom {

namespace {

// The key is copied as it stands, so it must bring its own quotes, colon and any leading brace or
// comma; only the value is escaped.
void field(std::string& out, std::string_view key_with_quotes_and_colon, std::string_view value) {
    out += key_with_quotes_and_colon;
    json_out::append_string(out, value);
}

// Pairs keys and values by position and adds just the closing brace, so the keys must supply the
// opening brace and the commas. N ties the two array sizes together, but a swapped pair of fields
// would still compile.
template <std::size_t N>
void text_record(std::string& out, const std::array<std::string_view, N>& keys,
                 const std::array<const std::string*, N>& values) {
    for (std::size_t i = 0; i < N; ++i) field(out, keys[i], *values[i]);
    out.push_back('}');
}

}  // namespace

void append_json(std::string& out, const Contact& c) {
    // The members must stay in the order of kContactJsonKeys, as nothing else links a value to its
    // name.
    text_record(out, kContactJsonKeys,
                {&c.id, &c.name, &c.phone, &c.email, &c.company, &c.position, &c.tags, &c.notes, &c.avatar_color,
                 &c.created_at, &c.updated_at});
}

void append_json(std::string& out, const Relation& r) {
    text_record(out, kRelationJsonKeys,
                {&r.id, &r.from_contact_id, &r.to_contact_id, &r.relation_type, &r.label, &r.notes, &r.created_at});
}

void append_json(std::string& out, const Interaction& i) {
    text_record(out, kInteractionJsonKeys,
                {&i.id, &i.contact_id, &i.interaction_type, &i.content, &i.date, &i.created_at});
}

void append_json(std::string& out, const TagStat& t) {
    field(out, "{\"tag\":", t.tag);
    out += ",\"count\":";
    json_out::append_int(out, t.count);
    out.push_back('}');
}

void append_json(std::string& out, const DashboardStats& d) {
    out += "{\"contact_count\":";
    json_out::append_int(out, d.contact_count);
    out += ",\"relation_count\":";
    json_out::append_int(out, d.relation_count);
    out += ",\"interaction_count\":";
    json_out::append_int(out, d.interaction_count);
    out += ",\"recent_interactions\":";
    append_json(out, d.recent_interactions);
    out += ",\"tag_stats\":";
    append_json(out, d.tag_stats);
    out.push_back('}');
}

void append_json(std::string& out, const AppSettings& s) {
    out += "{\"auto_lock_minutes\":";
    json_out::append_int(out, s.auto_lock_minutes);
    field(out, ",\"default_relation_type\":", s.default_relation_type);
    out.push_back('}');
}

namespace {

using nlohmann::json;

// How a value that has the wrong type is named in the decoder's message.
std::string describe(const json& v) {
    // Scalars are shown with their value, arrays and objects only by kind. Strings go through
    // dump(), so they appear quoted and escaped.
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

// Reads the object's fields one by one; the first problem wins.
class FieldReader {
public:
    // Keeps a reference, so the JSON object must outlive the reader.
    FieldReader(const json& object) : object_(object) {}

    // Does nothing once an error is set, so callers can list their fields without checking after
    // each one. A null counts as present and fails as a wrong type, not as a missing field.
    void required(const char* key, std::string& out) {
        if (error_) return;
        auto it = object_.find(key);
        if (it == object_.end()) {
            error_ = std::string("missing field `") + key + "`";
            return;
        }
        read_text(*it, out);
    }

    void optional(const char* key, OptionalText& out) {
        if (error_) return;
        auto it = object_.find(key);
        // A missing key and an explicit null both leave the field unset; an empty string does set
        // it.
        if (it == object_.end() || it->is_null()) return;
        // The field is set before the type is checked. A wrong type leaves it holding an empty
        // string, which does no harm because decode_struct then drops the whole struct.
        read_text(*it, out.emplace());
    }

    void required_i32(const char* key, std::int32_t& out) {
        if (error_) return;
        auto it = object_.find(key);
        if (it == object_.end()) {
            error_ = std::string("missing field `") + key + "`";
            return;
        }
        const json& v = *it;
        // True for signed and unsigned integers but not for floats, so 5.0 falls through to the
        // type error at the end.
        if (v.is_number_integer()) {
            constexpr auto lo = std::numeric_limits<std::int32_t>::min();
            constexpr auto hi = std::numeric_limits<std::int32_t>::max();
            // The parser stores non-negative numbers as unsigned, and those are compared as uint64
            // so that huge values cannot wrap to negative. 3000000000 exceeds 2147483647 and gives
            // "invalid value: integer `3000000000`, expected i32".
            bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                                               : (v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi);
            if (fits) {
                out = static_cast<std::int32_t>(v.get<std::int64_t>());
                return;
            }
            error_ = "invalid value: " + describe(v) + ", expected i32";
            return;
        }
        error_ = invalid_type(v, "i32");
    }

    const std::optional<std::string>& error() const { return error_; }

private:
    void read_text(const json& v, std::string& out) {
        if (v.is_string()) {
            out = v.get_ref<const std::string&>();
        } else {
            error_ = invalid_type(v, "a string");
        }
    }

    const json& object_;
    std::optional<std::string> error_;
};

// The struct name appears only in the message for a value that is not an object, such as "invalid
// type: sequence, expected struct AppSettings".
template <class T, class Fill>
std::expected<T, DecodeError> decode_struct(const json& value, std::string_view struct_name, Fill fill) {
    if (!value.is_object()) return std::unexpected(invalid_type(value, "struct " + std::string(struct_name)));
    T out{};
    FieldReader reader(value);
    fill(reader, out);
    // Checked once after all reads, since the reader keeps the first error and skips the rest. A
    // partly filled struct never leaves this function.
    if (reader.error()) return std::unexpected(*reader.error());
    return out;
}

// The fields a contact request shares between create and update, in order.
template <class Request>
void read_contact_fields(FieldReader& r, Request& q) {
    r.required("name", q.name);
    r.optional("phone", q.phone);
    r.optional("email", q.email);
    r.optional("company", q.company);
    r.optional("position", q.position);
    r.optional("tags", q.tags);
    r.optional("notes", q.notes);
    r.optional("avatar_color", q.avatar_color);
}

}  // namespace

template <>
std::expected<std::string, DecodeError> decode<std::string>(const json& value) {
    if (!value.is_string()) return std::unexpected(invalid_type(value, "a string"));
    return value.get<std::string>();
}

template <>
std::expected<CreateContactRequest, DecodeError> decode<CreateContactRequest>(const json& value) {
    return decode_struct<CreateContactRequest>(value, "CreateContactRequest",
                                               [](FieldReader& r, auto& q) { read_contact_fields(r, q); });
}

template <>
std::expected<UpdateContactRequest, DecodeError> decode<UpdateContactRequest>(const json& value) {
    return decode_struct<UpdateContactRequest>(value, "UpdateContactRequest", [](FieldReader& r, auto& q) {
        // Read before the shared fields, so a request lacking both id and name is told about id.
        r.required("id", q.id);
        read_contact_fields(r, q);
    });
}

template <>
std::expected<CreateRelationRequest, DecodeError> decode<CreateRelationRequest>(const json& value) {
    return decode_struct<CreateRelationRequest>(value, "CreateRelationRequest", [](FieldReader& r, auto& q) {
        // The two contact ids are the only fields a relation must have; the others may be missing
        // or null.
        r.required("from_contact_id", q.from_contact_id);
        r.required("to_contact_id", q.to_contact_id);
        r.optional("relation_type", q.relation_type);
        r.optional("label", q.label);
        r.optional("notes", q.notes);
    });
}

template <>
std::expected<CreateInteractionRequest, DecodeError> decode<CreateInteractionRequest>(const json& value) {
    return decode_struct<CreateInteractionRequest>(value, "CreateInteractionRequest", [](FieldReader& r, auto& q) {
        r.required("contact_id", q.contact_id);
        r.optional("interaction_type", q.interaction_type);
        r.optional("content", q.content);
        r.optional("date", q.date);
    });
}

template <>
std::expected<AppSettings, DecodeError> decode<AppSettings>(const json& value) {
    return decode_struct<AppSettings>(value, "AppSettings", [](FieldReader& r, auto& s) {
        // Both settings are required, so a partial object is refused rather than completed with
        // defaults.
        r.required_i32("auto_lock_minutes", s.auto_lock_minutes);
        r.required("default_relation_type", s.default_relation_type);
    });
}

}  // namespace kinloom
