/*
 * Defines the stored records, the tables that describe their columns, and the requests that create
 * or rewrite them. Each table ties a record member to its store name, JSON key, default and rules,
 * and kTableOf finds the table from the record type, so the JSON writer and the request decoder
 * need no code per column. A decoded RecordRequest pairs a partly filled record with one bit per
 * column, which keeps an omitted value apart from an empty one. A column's position therefore
 * matters: it sets the JSON order and the bit number, and the id must come first.
 */
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decode.hpp"
#include "table.hpp"

namespace kinloom {

// The values a record takes when it is made without them, as the schema's
// DEFAULTs give them too.
inline constexpr std::string_view kDefaultAvatarColor = "#007aff";
// These defaults are stored as data, so changing one affects records made afterwards, and the
// schema's DEFAULT has to change along with it.
inline constexpr std::string_view kDefaultRelationType = "朋友";
inline constexpr std::string_view kDefaultInteractionType = "见面";

// Every member is text, the times included, because Column points only at std::string members.
// Equality compares all of them, so two contacts that differ just in updated_at are unequal.
struct Contact {
    std::string id;
    std::string name;
    std::string phone;
    std::string email;
    std::string company;
    std::string position;
    // One comma-separated text, which count_tags and tags_contain split as they read it.
    std::string tags;
    std::string notes;
    std::string avatar_color;
    std::string created_at;
    std::string updated_at;
    friend bool operator==(const Contact&, const Contact&) = default;
};

// The index of a line here is its bit in a request's `given`: name is 1, phone 2, avatar_color 8.
// A default of {} means the schema has none, while "" means it defaults to empty text. The id and
// created_at are Written::Once, so a rewrite leaves them alone. An imported contact without
// updated_at takes its own creation time, not the moment of import.
inline constexpr Column<Contact> kContactColumns[] = {
    {"id", "id", &Contact::id, "TEXT", {}, Written::Once, Given::ByCore, "编号", Fallback::NewId},
    {"name", "name", &Contact::name, "TEXT", {}, Written::Always, Given::Required, "姓名"},
    {"phone", "phone", &Contact::phone, "TEXT", "", Written::Always, Given::Optional, "电话"},
    {"email", "email", &Contact::email, "TEXT", "", Written::Always, Given::Optional, "邮箱"},
    {"company", "company", &Contact::company, "TEXT", "", Written::Always, Given::Optional, "公司"},
    {"position", "position", &Contact::position, "TEXT", "", Written::Always, Given::Optional, "职位"},
    {"tags", "tags", &Contact::tags, "TEXT", "", Written::Always, Given::Optional, "标签"},
    {"notes", "notes", &Contact::notes, "TEXT", "", Written::Always, Given::Optional, "备注"},
    {"avatar_color", "avatar_color", &Contact::avatar_color, "TEXT", kDefaultAvatarColor, Written::Always,
     Given::Optional, "头像颜色", Fallback::DrawnColor},
    {"created_at",
     "created_at",
     &Contact::created_at,
     "TEXT",
     {},
     Written::Once,
     Given::ByCore,
     "创建时间",
     Fallback::Now},
    {"updated_at",
     "updated_at",
     &Contact::updated_at,
     "TEXT",
     {},
     Written::Always,
     Given::ByCore,
     "更新时间",
     Fallback::CreationTime},
};
// to_array lets the column count be deduced, 11 here, and that count sizes both the key array and
// the request's bitset.
inline constexpr Table kContactsTable{"contacts", std::to_array(kContactColumns)};

struct Relation {
    std::string id;
    // Holds a contact's id, as does to_contact_id; both must be given in every create and every
    // rewrite request.
    std::string from_contact_id;
    std::string to_contact_id;
    std::string relation_type;
    std::string label;
    std::string notes;
    std::string created_at;
    friend bool operator==(const Relation&, const Relation&) = default;
};

// Only the two contact ids are required of the caller. There is no update time, so a rewrite
// leaves no trace in created_at, which is written on insert only.
inline constexpr Column<Relation> kRelationColumns[] = {
    {"id", "id", &Relation::id, "TEXT", {}, Written::Once, Given::ByCore, "编号", Fallback::NewId},
    {"from_contact_id",
     "from_contact_id",
     &Relation::from_contact_id,
     "TEXT",
     {},
     Written::Always,
     Given::Required,
     "联系人 A"},
    {"to_contact_id",
     "to_contact_id",
     &Relation::to_contact_id,
     "TEXT",
     {},
     Written::Always,
     Given::Required,
     "联系人 B"},
    {"relation_type", "relation_type", &Relation::relation_type, "TEXT", kDefaultRelationType, Written::Always,
     Given::Optional, "关系类型"},
    {"label", "label", &Relation::label, "TEXT", "", Written::Always, Given::Optional, "标注"},
    {"notes", "notes", &Relation::notes, "TEXT", "", Written::Always, Given::Optional, "备注"},
    {"created_at",
     "created_at",
     &Relation::created_at,
     "TEXT",
     {},
     Written::Once,
     Given::ByCore,
     "创建时间",
     Fallback::Now},
};
inline constexpr Table kRelationsTable{"relations", std::to_array(kRelationColumns)};

struct Interaction {
    std::string id;
    std::string contact_id;
    std::string interaction_type;
    std::string content;
    std::string date;
    std::string created_at;
    friend bool operator==(const Interaction&, const Interaction&) = default;
};

// A date left out falls back to the moment of writing rather than to a schema default, so its
// default is {} and not "". created_at is separate and never read from a request, so an
// interaction can be dated in the past.
inline constexpr Column<Interaction> kInteractionColumns[] = {
    {"id", "id", &Interaction::id, "TEXT", {}, Written::Once, Given::ByCore, "编号", Fallback::NewId},
    {"contact_id", "contact_id", &Interaction::contact_id, "TEXT", {}, Written::Always, Given::Required, "联系人"},
    {"interaction_type", "interaction_type", &Interaction::interaction_type, "TEXT", kDefaultInteractionType,
     Written::Always, Given::Optional, "互动类型"},
    {"content", "content", &Interaction::content, "TEXT", "", Written::Always, Given::Optional, "内容"},
    // Without one, the core writes today's date.
    {"date", "date", &Interaction::date, "TEXT", {}, Written::Always, Given::Optional, "日期", Fallback::Now},
    {"created_at",
     "created_at",
     &Interaction::created_at,
     "TEXT",
     {},
     Written::Once,
     Given::ByCore,
     "创建时间",
     Fallback::Now},
};
inline constexpr Table kInteractionsTable{"interactions", std::to_array(kInteractionColumns)};

// Each record type's table.
constexpr const auto& table_of(std::type_identity<Contact>) { return kContactsTable; }
// The type_identity argument carries only the type, so a table is chosen at compile time without
// building a record. A new record type needs its own overload here, or kTableOf does not compile
// for it.
constexpr const auto& table_of(std::type_identity<Relation>) { return kRelationsTable; }
constexpr const auto& table_of(std::type_identity<Interaction>) { return kInteractionsTable; }
template <class Record>
inline constexpr const auto& kTableOf = table_of(std::type_identity<Record>{});

// One tag and how many times it occurred, as count_tags fills it in.
struct TagStat {
    std::string tag;
    std::int64_t count = 0;
    friend bool operator==(const TagStat&, const TagStat&) = default;
};

// A snapshot for output only: it can be written as JSON but has no decoder here.
struct DashboardStats {
    std::int64_t contact_count = 0;
    std::int64_t relation_count = 0;
    std::int64_t interaction_count = 0;
    // Written in the order held; append_json does not sort or shorten it.
    std::vector<Interaction> recent_interactions;
    std::vector<TagStat> tag_stats;
};

// The initial values apply to an object made in code, such as before any settings exist; decoding
// demands both keys.
struct AppSettings {
    std::int32_t auto_lock_minutes = 5;
    std::string default_relation_type{kDefaultRelationType};
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

using OptionalText = std::optional<std::string>;

// A request that makes a record (`Rewrites` false) or rewrites the one with
// its id (true): the columns the caller gives, read by the table's keys, and
// which of them it gave. What it leaves out is written as its column says
// (db/record_write.hpp).
template <class Record, bool Rewrites>
struct RecordRequest {
    // Members whose bit in `given` is clear hold empty text, not the column's default, so check
    // has() before using one.
    Record record;
    // Bit 0, the id, is set by decoding a rewrite and stays clear for a creation.
    std::bitset<kTableOf<Record>.columns.size()> given;

    // Takes the column's index in its table. An index past the last column makes test() throw
    // std::out_of_range.
    bool has(std::size_t column) const { return given.test(column); }
};

using CreateContactRequest = RecordRequest<Contact, false>;
using UpdateContactRequest = RecordRequest<Contact, true>;
using CreateRelationRequest = RecordRequest<Relation, false>;
using UpdateRelationRequest = RecordRequest<Relation, true>;
using CreateInteractionRequest = RecordRequest<Interaction, false>;
using UpdateInteractionRequest = RecordRequest<Interaction, true>;

// The keys of each record's compact JSON in column order, each with the
// punctuation before it. append_json and the store's list streams share them.
inline constexpr const auto& kContactJsonKeys = JsonKeys<kContactsTable>::keys;
// A reference to the array built at compile time, so sharing the keys copies nothing.
inline constexpr const auto& kRelationJsonKeys = JsonKeys<kRelationsTable>::keys;
inline constexpr const auto& kInteractionJsonKeys = JsonKeys<kInteractionsTable>::keys;

// Compact JSON, keys in declared order.
void append_json(std::string& out, const Contact& c);
void append_json(std::string& out, const Relation& r);
void append_json(std::string& out, const Interaction& i);
void append_json(std::string& out, const TagStat& t);
void append_json(std::string& out, const DashboardStats& d);
void append_json(std::string& out, const AppSettings& s);

// Works for any element type with its own append_json. A comma goes before each item but the
// first, so no items give [], and two give [a,b] with no trailing comma.
template <class T>
void append_json(std::string& out, const std::vector<T>& items) {
    out.push_back('[');
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(',');
        append_json(out, items[i]);
    }
    out.push_back(']');
}

// These specializations must be declared before any code calls decode for the type; otherwise the
// general template could be instantiated first, which makes the program ill-formed.
template <>
std::expected<CreateContactRequest, DecodeError> decode<CreateContactRequest>(const nlohmann::json& value);
template <>
std::expected<UpdateContactRequest, DecodeError> decode<UpdateContactRequest>(const nlohmann::json& value);
template <>
std::expected<CreateRelationRequest, DecodeError> decode<CreateRelationRequest>(const nlohmann::json& value);
template <>
std::expected<UpdateRelationRequest, DecodeError> decode<UpdateRelationRequest>(const nlohmann::json& value);
template <>
std::expected<CreateInteractionRequest, DecodeError> decode<CreateInteractionRequest>(const nlohmann::json& value);
template <>
std::expected<UpdateInteractionRequest, DecodeError> decode<UpdateInteractionRequest>(const nlohmann::json& value);
template <>
std::expected<AppSettings, DecodeError> decode<AppSettings>(const nlohmann::json& value);

}  // namespace kinloom
