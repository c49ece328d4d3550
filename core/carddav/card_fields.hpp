#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vcard.hpp"

// The part of a card Kinloom keeps in its own fields, both ways: FN and N
// the name, the first preferred TEL and EMAIL, ORG's first component,
// TITLE, CATEGORIES the tags, NOTE, and the remembered dates (BDAY 生日,
// ANNIVERSARY 纪念日, every other one as X-KINLOOM-DATE). Everything else on
// a card is left as it was received.
namespace kinloom::carddav {

struct CardDate {
    std::string label;
    int year = 0;  // 0: none
    int month = 0;
    int day = 0;
    bool lunar = false;
    bool leap_month = false;
};

struct CardFields {
    std::string name, phone, email, company, position, notes;
    std::vector<std::string> tags;
    // Each label's dates as text ("1990-08-15", "08-15", "农历 08-15", "农历闰 08-15"),
    // several joined by "、": one value a label, so the merge treats them as one field.
    std::map<std::string, std::string> dates;
};

// The same person's fields: phones by their duplicate-rule key, e-mails
// case-insensitively, tags as sets.
bool same_phone(std::string_view a, std::string_view b);
bool same_email(std::string_view a, std::string_view b);
bool same_tags(const std::vector<std::string>& a, const std::vector<std::string>& b);
bool same_fields(const CardFields& a, const CardFields& b);

std::string date_text(const CardDate& date);
std::optional<CardDate> parse_date_text(std::string_view label, std::string_view text);
std::vector<CardDate> dates_of(const CardFields& fields);
void add_date(CardFields& fields, const CardDate& date);

// Tags as Kinloom stores them ("朋友,同事") and back.
std::vector<std::string> split_tags(std::string_view text);
std::string join_tags(const std::vector<std::string>& tags);

CardFields read_card(const VCard& card);

// What a written card carries besides the fields.
struct CardStamp {
    std::string uid;     // given to a card that has none
    std::string pinyin;  // the name's, "huang xiao ming"; empty when unknown
    std::string rev;     // "20270105T142000Z"
};

// `previous` (the card as last received, empty for a new one) with its
// mapped properties set to `fields`; a property whose value already means
// the same is not touched.
std::string write_card(std::string_view previous, const CardFields& fields, const CardStamp& stamp);

// "YYYYMMDDTHHMMSSZ" now, for REV.
std::string rev_now();

nlohmann::json fields_to_json(const CardFields& fields);
CardFields fields_from_json(const nlohmann::json& value);

}  // namespace kinloom::carddav
