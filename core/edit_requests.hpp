#pragma once

#include <expected>
#include <optional>
#include <string>

#include "decode.hpp"

// The requests that rewrite a relation or an interaction in place, as
// update_contact rewrites a contact: the id and the fields a create needs
// are required; a field left out is written as a create would write it
// (the type's default, empty text, now for the date).
namespace kinloom {

struct UpdateRelationRequest {
    std::string id;
    std::string from_contact_id;
    std::string to_contact_id;
    std::optional<std::string> relation_type, label, notes;
};

struct UpdateInteractionRequest {
    std::string id;
    std::string contact_id;
    std::optional<std::string> interaction_type, content, date;
};

template <>
std::expected<UpdateRelationRequest, DecodeError> decode<UpdateRelationRequest>(const nlohmann::json& value);
template <>
std::expected<UpdateInteractionRequest, DecodeError> decode<UpdateInteractionRequest>(const nlohmann::json& value);

}  // namespace kinloom
