#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "decode.hpp"
#include "records.hpp"

// The records of remembered dates, contact cadences and the reminders made
// from them.
namespace kinloom {

struct ContactDate {
    std::string id;
    std::string contact_id;
    std::string label;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::optional<std::int32_t> year;
    bool lunar = false;
    bool leap_month = false;
    friend bool operator==(const ContactDate&, const ContactDate&) = default;
};

// Without an id it creates a date, with one it replaces that date.
struct SaveContactDateRequest {
    std::optional<std::string> id;
    std::string contact_id;
    std::string label;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::optional<std::int64_t> year;
    bool lunar = false;
    bool leap_month = false;
};

struct TagCadence {
    std::string tag;
    std::int64_t days = 0;
};

// A contact's own cadence and what it comes to.
struct ContactCadence {
    std::optional<std::int64_t> days;      // the contact's own setting
    std::optional<std::int64_t> tag_days;  // the default from its tags
    std::optional<std::string> due_date;   // from whichever applies
};

struct KeepInTouch {
    std::string contact_id;
    std::string name;
    std::string due_date;
    std::int64_t days_overdue = 0;
};

struct Upcoming {
    std::string contact_id;
    std::string name;
    std::string label;
    std::string date;
    std::optional<std::int64_t> years;
    std::int64_t in_days = 0;
};

struct Reminders {
    std::vector<KeepInTouch> keep_in_touch;
    std::vector<Upcoming> upcoming;
};

void append_json(std::string& out, const ContactDate& d);
void append_json(std::string& out, const TagCadence& t);
void append_json(std::string& out, const ContactCadence& c);
void append_json(std::string& out, const KeepInTouch& k);
void append_json(std::string& out, const Upcoming& u);
void append_json(std::string& out, const Reminders& r);

template <>
std::expected<SaveContactDateRequest, DecodeError> decode<SaveContactDateRequest>(const nlohmann::json& value);

}  // namespace kinloom
