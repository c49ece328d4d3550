#pragma once

#include <expected>
#include <string>

#include "decode.hpp"

// The requests that rewrite a relation or an interaction in place. Every
// field is required: an edit sends the whole record as the dialog shows it.
namespace kinloom {

struct UpdateRelationRequest {
    std::string id;
    std::string from_contact_id;
    std::string to_contact_id;
    std::string relation_type;
    std::string label;
    std::string notes;
};

struct UpdateInteractionRequest {
    std::string id;
    std::string contact_id;
    std::string interaction_type;
    std::string content;
    std::string date;
};

template <>
std::expected<UpdateRelationRequest, DecodeError> decode<UpdateRelationRequest>(const nlohmann::json& value);
template <>
std::expected<UpdateInteractionRequest, DecodeError> decode<UpdateInteractionRequest>(const nlohmann::json& value);

}  // namespace kinloom
