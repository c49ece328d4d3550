/*
 * Turns records into compact JSON text and reads JSON requests back into typed structs. Both
 * directions for contacts, relations and interactions are driven by the record's column table:
 * text_record walks it to write every column, and decode_request walks it to pick out the columns
 * a caller may give. The statistics and settings have no table, so their keys are spelled out by
 * hand. Writers append to the caller's string, so nested values are built in one buffer; readers
 * return either the request or a DecodeError.
 */
#include "records.hpp"

#include <nlohmann/json.hpp>

#include "field_reader.hpp"
#include "json_writer.hpp"

namespace kinloom {

namespace {

// The key is appended verbatim, so it must bring its own brace or comma, quotes and colon; only
// the value goes through append_string.
void field(std::string& out, std::string_view key_with_quotes_and_colon, std::string_view value) {
    out += key_with_quotes_and_colon;
    json_out::append_string(out, value);
}

// A record of text columns, every member under its table's key.
template <class Record>
void text_record(std::string& out, const Record& record) {
    constexpr const auto& table = kTableOf<Record>;
    const auto& keys = JsonKeys<table>::keys;
    // The first key carries the opening brace and the later ones a comma, so nothing but the
    // closing brace is left to add. An empty column is still written, never skipped.
    for (std::size_t i = 0; i < keys.size(); ++i) field(out, keys[i], record.*table.columns[i].member);
    out.push_back('}');
}

}  // namespace

void append_json(std::string& out, const Contact& c) { text_record(out, c); }

void append_json(std::string& out, const Relation& r) { text_record(out, r); }

void append_json(std::string& out, const Interaction& i) { text_record(out, i); }

void append_json(std::string& out, const TagStat& t) {
    // This key opens the object, so the function must call it before anything else is appended.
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
    // Goes through the vector template in the header, which writes [] when there are none and
    // otherwise calls the Interaction overload for each element.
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

// A request's columns read in the table's order (the key first, for a
// rewrite): the caller's required ones must be there, its optional ones may
// be missing or null; the core's own are never read.
template <class Record, bool Rewrites>
std::expected<RecordRequest<Record, Rewrites>, DecodeError> decode_request(const json& value,
                                                                           std::string_view type_name) {
    using Request = RecordRequest<Record, Rewrites>;
    return decode_struct<Request>(value, type_name, [](FieldReader& r, Request& q) {
        constexpr const auto& table = kTableOf<Record>;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const auto& column = table.columns[i];
            // The reader takes a C string. This holds because the table's keys are string
            // literals, whose views end at a NUL; a key cut from a longer text would break it.
            const char* key = column.key.data();
            // Column 0 is the id, marked ByCore in each table, so it needs its own test: required
            // for a rewrite, ignored for a creation. The other ByCore columns match neither branch
            // and keep their empty text.
            if (i == 0 ? Rewrites : column.given == Given::Required) {
                r.required(key, q.record.*column.member);
                q.given.set(i);
            } else if (column.given == Given::Optional) {
                OptionalText text;
                r.optional(key, text);
                // An empty string counts as given while null does not: "phone":"" sets bit 2 for a
                // contact, and a null phone leaves it clear, though the member is empty in both
                // cases.
                if (text) {
                    q.record.*column.member = std::move(*text);
                    q.given.set(i);
                }
            }
        }
    });
}

}  // namespace

template <>
std::expected<CreateContactRequest, DecodeError> decode<CreateContactRequest>(const json& value) {
    return decode_request<Contact, false>(value, "CreateContactRequest");
}

template <>
std::expected<UpdateContactRequest, DecodeError> decode<UpdateContactRequest>(const json& value) {
    return decode_request<Contact, true>(value, "UpdateContactRequest");
}

template <>
std::expected<CreateRelationRequest, DecodeError> decode<CreateRelationRequest>(const json& value) {
    return decode_request<Relation, false>(value, "CreateRelationRequest");
}

template <>
std::expected<UpdateRelationRequest, DecodeError> decode<UpdateRelationRequest>(const json& value) {
    return decode_request<Relation, true>(value, "UpdateRelationRequest");
}

template <>
std::expected<CreateInteractionRequest, DecodeError> decode<CreateInteractionRequest>(const json& value) {
    return decode_request<Interaction, false>(value, "CreateInteractionRequest");
}

template <>
std::expected<UpdateInteractionRequest, DecodeError> decode<UpdateInteractionRequest>(const json& value) {
    return decode_request<Interaction, true>(value, "UpdateInteractionRequest");
}

template <>
std::expected<AppSettings, DecodeError> decode<AppSettings>(const json& value) {
    // Both settings must be present; the struct's initial values do not fill in for a missing key.
    return decode_struct<AppSettings>(value, "AppSettings", [](FieldReader& r, auto& s) {
        r.required_i32("auto_lock_minutes", s.auto_lock_minutes);
        r.required("default_relation_type", s.default_relation_type);
    });
}

}  // namespace kinloom
