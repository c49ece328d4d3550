/*
 * Decodes the JSON arguments of the two edit requests into their structs. Each specialisation
 * hands decode_struct a lambda that names the fields, and gets back the filled struct or the first
 * error.
 */
#include "edit_requests.hpp"

#include "field_reader.hpp"

namespace kinloom {

using nlohmann::json;

template <>
std::expected<UpdateRelationRequest, DecodeError> decode<UpdateRelationRequest>(const json& value) {
    return decode_struct<UpdateRelationRequest>(value, "UpdateRelationRequest", [](FieldReader& r, auto& q) {
        r.required("id", q.id);
        r.required("from_contact_id", q.from_contact_id);
        r.required("to_contact_id", q.to_contact_id);
        r.optional("relation_type", q.relation_type);
        r.optional("label", q.label);
        r.optional("notes", q.notes);
    });
}

template <>
std::expected<UpdateInteractionRequest, DecodeError> decode<UpdateInteractionRequest>(const json& value) {
    // Fields are read in this order, which decides the error reported: {"id": 5} complains of the
    // integer, not of the missing contact_id. Keys not listed here are ignored.
    return decode_struct<UpdateInteractionRequest>(value, "UpdateInteractionRequest", [](FieldReader& r, auto& q) {
        r.required("id", q.id);
        r.required("contact_id", q.contact_id);
        r.optional("interaction_type", q.interaction_type);
        r.optional("content", q.content);
        r.optional("date", q.date);
    });
}

}  // namespace kinloom
