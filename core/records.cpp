/*
 * Writes records as JSON and reads request structs and settings from it. On the way out, contacts,
 * relations and interactions share one template driven by their table's columns, while the other
 * types spell out their keys by hand. On the way in, each decoder gives decode_struct a function
 * that lists its fields; the first problem becomes the error, and the half-filled struct is
 * dropped.
 */
#include "records.hpp"

#include <nlohmann/json.hpp>

#include "field_reader.hpp"
#include "json_writer.hpp"

namespace kinloom {

namespace {

// The key comes ready-made with its punctuation: an opening brace before the first key of an
// object, a comma before a later one. Only the value is escaped.
void field(std::string& out, std::string_view key_with_quotes_and_colon, std::string_view value) {
    out += key_with_quotes_and_colon;
    json_out::append_string(out, value);
}

// A record of text columns, every member under its table's key.
template <class Record>
void text_record(std::string& out, const Record& record) {
    // The table sets both the keys and their order, so a column added there appears in the JSON
    // without a change here.
    constexpr const auto& table = kTableOf<Record>;
    const auto& keys = JsonKeys<table>::keys;
    // Keys and columns are paired by index, so keys[i] has to belong to columns[i]. The opening
    // brace must come with keys[0], as only the closing one is written here.
    for (std::size_t i = 0; i < keys.size(); ++i) field(out, keys[i], record.*table.columns[i].member);
    out.push_back('}');
}

}  // namespace

void append_json(std::string& out, const Contact& c) { text_record(out, c); }

void append_json(std::string& out, const Relation& r) { text_record(out, r); }

void append_json(std::string& out, const Interaction& i) { text_record(out, i); }

// A tag "work" counted 3 times gives {"tag":"work","count":3}.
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
    // The lists are written in place by append_json overloads for their types; the commas between
    // members come from the key texts here.
    append_json(out, d.recent_interactions);
    out += ",\"tag_stats\":";
    append_json(out, d.tag_stats);
    out.push_back('}');
}

// Keys and value types match what decode<AppSettings> requires, so the two must change together.
void append_json(std::string& out, const AppSettings& s) {
    out += "{\"auto_lock_minutes\":";
    json_out::append_int(out, s.auto_lock_minutes);
    field(out, ",\"default_relation_type\":", s.default_relation_type);
    out.push_back('}');
}

namespace {

using nlohmann::json;

// The fields a contact request shares between create and update, in order.
template <class Request>
void read_contact_fields(FieldReader& r, Request& q) {
    // The one shared field that must be present; the others may be absent or null and are then
    // left unset, which stays distinct from an empty string.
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
std::expected<CreateContactRequest, DecodeError> decode<CreateContactRequest>(const json& value) {
    // The lambda is needed because read_contact_fields is a template, and its bare name would not
    // let decode_struct deduce the type of Fill.
    return decode_struct<CreateContactRequest>(value, "CreateContactRequest",
                                               [](FieldReader& r, auto& q) { read_contact_fields(r, q); });
}

template <>
std::expected<UpdateContactRequest, DecodeError> decode<UpdateContactRequest>(const json& value) {
    return decode_struct<UpdateContactRequest>(value, "UpdateContactRequest", [](FieldReader& r, auto& q) {
        // Read ahead of the shared fields, so a missing id is reported before a missing name.
        r.required("id", q.id);
        read_contact_fields(r, q);
    });
}

template <>
std::expected<CreateRelationRequest, DecodeError> decode<CreateRelationRequest>(const json& value) {
    return decode_struct<CreateRelationRequest>(value, "CreateRelationRequest", [](FieldReader& r, auto& q) {
        // Both ends of the relation must be strings; whether such contacts exist is not looked at
        // here.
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
        // No default is filled in: without a date the request simply carries none.
        r.optional("date", q.date);
    });
}

template <>
std::expected<AppSettings, DecodeError> decode<AppSettings>(const json& value) {
    return decode_struct<AppSettings>(value, "AppSettings", [](FieldReader& r, auto& s) {
        // Must be a whole number within 32 bits: "5" and 5.0 fail on type, 3000000000 on range.
        // Zero and negative numbers pass.
        r.required_i32("auto_lock_minutes", s.auto_lock_minutes);
        r.required("default_relation_type", s.default_relation_type);
    });
}

}  // namespace kinloom
