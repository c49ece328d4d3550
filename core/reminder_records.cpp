/*
 * Writes dates, cadences and reminders as compact JSON and reads the request that saves a date.
 * The key texts carry their own punctuation: the first opens the object, later ones start with a
 * comma, and a final push_back closes it, so moving or dropping a member means adjusting its
 * neighbours' texts. Reminders holds two lists whose elements go back through the overloads here.
 */
#include "reminder_records.hpp"

#include <nlohmann/json.hpp>

#include "field_reader.hpp"
#include "json_writer.hpp"

namespace kinloom {

namespace {

// The key is appended as it stands and just the value goes through append_string, so a key must
// arrive quoted, escaped and ending in its colon.
void text(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    json_out::append_string(out, value);
}

void number(std::string& out, std::string_view key, std::int64_t value) {
    out += key;
    json_out::append_int(out, value);
}

// An absent value becomes null instead of dropping the member, so the object keeps the same keys.
// Int lets the 32-bit year and the 64-bit day counts share this code.
template <class Int>
void optional_number(std::string& out, std::string_view key, const std::optional<Int>& value) {
    out += key;
    if (value) {
        json_out::append_int(out, *value);
    } else {
        out += "null";
    }
}

}  // namespace

void append_json(std::string& out, const ContactDate& d) {
    text(out, "{\"id\":", d.id);
    text(out, ",\"contact_id\":", d.contact_id);
    text(out, ",\"label\":", d.label);
    number(out, ",\"month\":", d.month);
    number(out, ",\"day\":", d.day);
    optional_number(out, ",\"year\":", d.year);
    out += ",\"lunar\":";
    json_out::append_bool(out, d.lunar);
    out += ",\"leap_month\":";
    json_out::append_bool(out, d.leap_month);
    out.push_back('}');
}

void append_json(std::string& out, const TagCadence& t) {
    text(out, "{\"tag\":", t.tag);
    number(out, ",\"days\":", t.days);
    out.push_back('}');
}

void append_json(std::string& out, const ContactCadence& c) {
    optional_number(out, "{\"days\":", c.days);
    optional_number(out, ",\"tag_days\":", c.tag_days);
    out += ",\"due_date\":";
    if (c.due_date) {
        json_out::append_string(out, *c.due_date);
    } else {
        out += "null";
    }
    out.push_back('}');
}

void append_json(std::string& out, const KeepInTouch& k) {
    text(out, "{\"contact_id\":", k.contact_id);
    text(out, ",\"name\":", k.name);
    text(out, ",\"due_date\":", k.due_date);
    number(out, ",\"days_overdue\":", k.days_overdue);
    out.push_back('}');
}

void append_json(std::string& out, const Upcoming& u) {
    text(out, "{\"contact_id\":", u.contact_id);
    text(out, ",\"name\":", u.name);
    text(out, ",\"label\":", u.label);
    text(out, ",\"date\":", u.date);
    optional_number(out, ",\"years\":", u.years);
    number(out, ",\"in_days\":", u.in_days);
    out.push_back('}');
}

void append_json(std::string& out, const Reminders& r) {
    out += "{\"keep_in_touch\":";
    // Resolves to the vector template in records.hpp, which calls the KeepInTouch overload above
    // for each element.
    append_json(out, r.keep_in_touch);
    out += ",\"upcoming\":";
    append_json(out, r.upcoming);
    out.push_back('}');
}

template <>
std::expected<SaveContactDateRequest, DecodeError> decode<SaveContactDateRequest>(const nlohmann::json& value) {
    return decode_struct<SaveContactDateRequest>(value, "SaveContactDateRequest", [](FieldReader& r, auto& q) {
        r.optional("id", q.id);
        r.required("contact_id", q.contact_id);
        r.required("label", q.label);
        r.required_i32("month", q.month);
        r.required_i32("day", q.day);
        // Read as 64 bits while ContactDate::year holds 32, so a range check has to come before
        // the value is narrowed.
        r.optional_i64("year", q.year);
        r.required_bool("lunar", q.lunar);
        r.required_bool("leap_month", q.leap_month);
    });
}

}  // namespace kinloom
