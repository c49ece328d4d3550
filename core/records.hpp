#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode.hpp"

namespace kinloom {

struct Contact {
    std::string id;
    std::string name;
    std::string phone;
    std::string email;
    std::string company;
    std::string position;
    std::string tags;
    std::string notes;
    std::string avatar_color;
    std::string created_at;
    std::string updated_at;
    friend bool operator==(const Contact&, const Contact&) = default;
};

struct Relation {
    std::string id;
    std::string from_contact_id;
    std::string to_contact_id;
    std::string relation_type;
    std::string label;
    std::string notes;
    std::string created_at;
    friend bool operator==(const Relation&, const Relation&) = default;
};

struct Interaction {
    std::string id;
    std::string contact_id;
    std::string interaction_type;
    std::string content;
    std::string date;
    std::string created_at;
    friend bool operator==(const Interaction&, const Interaction&) = default;
};

struct TagStat {
    std::string tag;
    std::int64_t count = 0;
    friend bool operator==(const TagStat&, const TagStat&) = default;
};

struct DashboardStats {
    std::int64_t contact_count = 0;
    std::int64_t relation_count = 0;
    std::int64_t interaction_count = 0;
    std::vector<Interaction> recent_interactions;
    std::vector<TagStat> tag_stats;
};

struct AppSettings {
    std::int32_t auto_lock_minutes = 5;
    std::string default_relation_type = "朋友";
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

using OptionalText = std::optional<std::string>;

struct CreateContactRequest {
    std::string name;
    OptionalText phone, email, company, position, tags, notes, avatar_color;
};

struct UpdateContactRequest {
    std::string id;
    std::string name;
    OptionalText phone, email, company, position, tags, notes, avatar_color;
};

struct CreateRelationRequest {
    std::string from_contact_id;
    std::string to_contact_id;
    OptionalText relation_type, label, notes;
};

struct CreateInteractionRequest {
    std::string contact_id;
    OptionalText interaction_type, content, date;
};

// The keys of each record's compact JSON in declared order, each with the
// punctuation before it. append_json and the store's list streams share them.
inline constexpr std::array<std::string_view, 11> kContactJsonKeys{
    "{\"id\":",   ",\"name\":",  ",\"phone\":",        ",\"email\":",      ",\"company\":",   ",\"position\":",
    ",\"tags\":", ",\"notes\":", ",\"avatar_color\":", ",\"created_at\":", ",\"updated_at\":"};
inline constexpr std::array<std::string_view, 7> kRelationJsonKeys{
    "{\"id\":",    ",\"from_contact_id\":", ",\"to_contact_id\":", ",\"relation_type\":",
    ",\"label\":", ",\"notes\":",           ",\"created_at\":"};
inline constexpr std::array<std::string_view, 6> kInteractionJsonKeys{
    "{\"id\":", ",\"contact_id\":", ",\"interaction_type\":", ",\"content\":", ",\"date\":", ",\"created_at\":"};

// Compact JSON, keys in declared order.
void append_json(std::string& out, const Contact& c);
void append_json(std::string& out, const Relation& r);
void append_json(std::string& out, const Interaction& i);
void append_json(std::string& out, const TagStat& t);
void append_json(std::string& out, const DashboardStats& d);
void append_json(std::string& out, const AppSettings& s);

template <class T>
void append_json(std::string& out, const std::vector<T>& items) {
    out.push_back('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(',');
        append_json(out, items[i]);
    }
    out.push_back(']');
}

template <class T>
std::string to_json(const T& value) {
    std::string out;
    append_json(out, value);
    return out;
}

template <>
std::expected<CreateContactRequest, DecodeError> decode<CreateContactRequest>(const nlohmann::json& value);
template <>
std::expected<UpdateContactRequest, DecodeError> decode<UpdateContactRequest>(const nlohmann::json& value);
template <>
std::expected<CreateRelationRequest, DecodeError> decode<CreateRelationRequest>(const nlohmann::json& value);
template <>
std::expected<CreateInteractionRequest, DecodeError> decode<CreateInteractionRequest>(const nlohmann::json& value);
template <>
std::expected<AppSettings, DecodeError> decode<AppSettings>(const nlohmann::json& value);

}  // namespace kinloom
