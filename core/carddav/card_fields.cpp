/*
 * Translates between a vCard and the flat fields Kinloom keeps for a contact. read_card picks one
 * line for each single-valued field and gathers tags and dates from all their lines. write_card
 * parses the previous card, reads its fields the same way and rewrites only those that differ, so
 * lines Kinloom does not map stay on the card. A line whose value is changed in place also has its
 * raw text cleared; the two must go together. Dates pass through CardDate on the way to either a
 * card line or the text held in CardFields::dates.
 */
#include "card_fields.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <set>

#include "../duplicate_rule.hpp"
#include "../tags.hpp"
#include "../utf8.hpp"

namespace kinloom::carddav {

namespace {

// The labels double as keys in CardFields::dates. date_lines turns the first solar date under each
// into the standard vCard property.
constexpr std::string_view kBirthday = "生日";
constexpr std::string_view kAnniversary = "纪念日";
constexpr std::string_view kDateSeparator = "、";
constexpr std::string_view kOwnDate = "X-KINLOOM-DATE";

std::string trim(std::string_view text) { return std::string(trim_white_space(text)); }

// Decodes UTF-8. A byte that starts no valid character becomes U+FFFD and moves the index on by
// one, so the loop still ends on broken input.
std::vector<char32_t> code_points(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t len = utf8_char_length(reinterpret_cast<const unsigned char*>(text.data() + i), text.size() - i);
        if (len == 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits, and each following byte adds six. For 黄 (E9
        // BB 84): 9, then 0x27B, then 0x9EC4.
        char32_t cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
        for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// U+00B7, the middle dot, counts as well, so a name of Han characters joined by it still passes
// all_han.
bool is_han(char32_t cp) {
    return cp == 0xB7 || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0x20000 && cp <= 0x3134F);
}

bool all_han(std::string_view text) {
    auto cps = code_points(text);
    // The empty text is ruled out by hand, because all_of is true for an empty range.
    return !cps.empty() && std::all_of(cps.begin(), cps.end(), is_han);
}

// The first `count` characters of a UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t count) {
    // Counts characters as code_points does, a broken byte being one, so the two agree on lengths.
    // The result is a view into the text given; a count past the end gives all of it.
    std::size_t at = 0;
    while (count-- && at < text.size()) {
        auto c = static_cast<unsigned char>(text[at]);
        std::size_t len =
            c < 0x80 ? 1 : utf8_char_length(reinterpret_cast<const unsigned char*>(text.data() + at), text.size() - at);
        at += len ? len : 1;
    }
    return text.substr(0, at);
}

// The split runs on name_key's form of the text, so names and pinyin built from these words are in
// that form too.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> out;
    for (const std::string& w : split_value(name_key(text), ' '))
        if (!w.empty()) out.push_back(w);
    return out;
}

// Family and given name as the vCard export splits them: 黄小明 → 黄 + 小明
// (欧阳娜娜 → 欧阳 + 娜娜); Grace Hopper → Hopper + Grace; one word is the given name.
std::pair<std::string, std::string> split_name(std::string_view full) {
    static constexpr std::array<std::string_view, 20> kCompound = {
        "欧阳", "司马", "上官", "诸葛", "东方", "皇甫", "尉迟", "公孙", "慕容", "长孙",
        "宇文", "司徒", "夏侯", "轩辕", "令狐", "端木", "独孤", "南宫", "西门", "澹台"};
    std::string name = trim(full);
    const std::size_t chars = code_points(name).size();
    if (all_han(name) && chars >= 2) {
        std::string_view two = first_chars(name, 2);
        // A compound surname is taken only when a character is left for the given name: 欧阳娜 gives
        // 欧阳 + 娜, while the two characters 欧阳 alone give 欧 + 阳.
        std::size_t k = chars >= 3 && std::find(kCompound.begin(), kCompound.end(), two) != kCompound.end() ? 2 : 1;
        std::string family(first_chars(name, k));
        return {family, name.substr(family.size())};
    }
    // Names not wholly Han, and single Han characters, come here. The last word is the family name
    // and the rest the given name: "A B C" gives C + "A B".
    auto words = words_of(name);
    if (words.size() < 2) return {"", name};
    std::string given;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) given += (i ? " " : "") + words[i];
    return {words.back(), given};
}

// The reverse of split_name: two Han halves join family first without a space, any other pair
// given name first with one. If one half is empty the other is returned alone.
std::string join_name(std::string_view family, std::string_view given) {
    std::string f = trim(family), g = trim(given);
    if (f.empty()) return g;
    if (g.empty()) return f;
    if (all_han(f) && all_han(g)) return f + g;
    return g + " " + f;
}

// Two spellings count: PREF among the TYPE values, and a PREF parameter of its own, whatever its
// value.
bool preferred(const ContentLine& line) {
    if (line.has_param_value("TYPE", "PREF")) return true;
    for (const Param& p : line.params)
        if (p.name == "PREF") return true;
    return false;
}

// The line the field maps to: the first preferred one with a value, else the first with a value.
std::size_t chosen(const VCard& card, std::string_view name) {
    std::size_t first = std::string::npos;
    for (std::size_t i = 0; i < card.lines.size(); ++i) {
        const ContentLine& line = card.lines[i];
        // A line with a blank value is passed over even if preferred, so it cannot hide a filled
        // one. With no filled line the result is npos.
        if (line.name != name || trim(unescape_text(line.value)).empty()) continue;
        if (preferred(line)) return i;
        if (first == std::string::npos) first = i;
    }
    return first;
}

// Removes the scheme of a phone number written as a URI, in all lower or all upper case.
std::string plain_phone(std::string value) {
    if (value.size() >= 4 && (value.compare(0, 4, "tel:") == 0 || value.compare(0, 4, "TEL:") == 0)) value.erase(0, 4);
    return value;
}

// A missing line and a blank one both read as the empty string.
std::string scalar(const VCard& card, std::string_view name) {
    std::size_t at = chosen(card, name);
    return at == std::string::npos ? std::string() : trim(unescape_text(card.lines[at].value));
}

// "1990-08-15", "19900815", "--0815", "--08-15"; a time after "T" ignored.
std::optional<CardDate> parse_vcard_date(std::string_view raw) {
    // When there is no "T", find gives npos and substr takes the whole text.
    std::string text = trim(raw.substr(0, raw.find('T')));
    std::string digits;
    bool yearless = text.starts_with("--");
    // Dashes are dropped wherever they stand, so the forms with and without them end as the same
    // digits: "--08-15" and "--0815" both give 0815.
    for (char c : yearless ? text.substr(2) : text) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
        else if (c != '-')
            return std::nullopt;
    }
    CardDate date;
    // The number of digits decides the form: four after "--", eight without it. Anything else,
    // such as a year alone, is no date.
    if (yearless && digits.size() == 4) {
        date.month = std::stoi(digits.substr(0, 2));
        date.day = std::stoi(digits.substr(2, 2));
    } else if (!yearless && digits.size() == 8) {
        date.year = std::stoi(digits.substr(0, 4));
        date.month = std::stoi(digits.substr(4, 2));
        date.day = std::stoi(digits.substr(6, 2));
        // Year 0 is refused because 0 in CardDate means that the year is not known.
        if (date.year < 1) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // Checks ranges and not the length of each month. The calendar is not known here, and a lunar
    // second month may have a day 30.
    if (date.month < 1 || date.month > 12 || date.day < 1 || date.day > 31) return std::nullopt;
    return date;
}

// Year 0 is written as the year-less form: month 8, day 15 gives "--0815", and with 1990
// "1990-08-15". parse_vcard_date reads both back.
std::string vcard_date(const CardDate& d) {
    char out[16];
    if (d.year)
        std::snprintf(out, sizeof out, "%04d-%02d-%02d", d.year, d.month, d.day);
    else
        std::snprintf(out, sizeof out, "--%02d%02d", d.month, d.day);
    return out;
}

std::string param(const ContentLine& line, std::string_view name) {
    for (const Param& p : line.params)
        if (p.name == name) return p.value;
    return {};
}

// Changes ASCII letters only, so the bytes of other UTF-8 characters stay as they are.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A date line read, or nothing when it is none (or one that cannot be read:
// it then stays on the card as it is).
std::optional<CardDate> read_date_line(const ContentLine& line) {
    if (line.name == "BDAY" || line.name == "ANNIVERSARY" || line.name == "X-ANNIVERSARY") {
        auto date = parse_vcard_date(line.value);
        if (!date) return std::nullopt;
        date->label = std::string(line.name == "BDAY" ? kBirthday : kAnniversary);
        // Apple writes a year-less date with a stand-in year it names.
        std::string omitted = param(line, "X-APPLE-OMIT-YEAR");
        // The year is dropped only if it equals the one named: with the parameter at 1604,
        // 1604-08-15 becomes 08-15 without a year, while 1990-08-15 keeps its year.
        if (!omitted.empty() && omitted == std::to_string(date->year)) date->year = 0;
        return date;
    }
    if (line.name != kOwnDate) return std::nullopt;
    std::string calendar = lower(trim(param(line, "X-CALENDAR")));
    std::string label = trim(param(line, "X-LABEL"));
    std::string value = line.value;
    if (calendar.empty()) {
        // The older form kept everything in the value, "lunar;--0815;生日",
        // which some servers store with its semicolons escaped.
        auto pieces = split_value(unescape_text(value), ';');
        calendar = lower(trim(pieces[0]));
        value = pieces.size() > 1 ? pieces[1] : std::string();
        std::string rest;
        // A label may itself hold semicolons, so the pieces from the third on are joined again:
        // "lunar;--0815;a;b" has the label "a;b".
        for (std::size_t i = 2; i < pieces.size(); ++i) rest += (i > 2 ? ";" : "") + pieces[i];
        label = trim(rest);
    }
    if (label.empty()) label = std::string(kBirthday);
    auto date = parse_vcard_date(value);
    // An unknown calendar makes the line unreadable instead of being taken as solar, since a wrong
    // calendar would give a wrong day.
    if (!date || (calendar != "gregorian" && calendar != "lunar" && calendar != "lunar-leap")) return std::nullopt;
    date->lunar = calendar != "gregorian";
    date->leap_month = calendar == "lunar-leap";
    // A lunar month has at most 30 days.
    if (date->lunar && date->day > 30) return std::nullopt;
    date->label = label;
    return date;
}

bool is_date_line(const ContentLine& line) { return read_date_line(line).has_value(); }

// BDAY and ANNIVERSARY are each written once, for the first solar date with that label. A second
// one, any lunar date and any other label go to a line of Kinloom's own, which carries calendar
// and label as parameters.
std::vector<ContentLine> date_lines(const CardFields& fields) {
    std::vector<ContentLine> out;
    bool birthday = false, anniversary = false;
    for (const CardDate& d : dates_of(fields)) {
        if (!d.lunar && d.label == kBirthday && !birthday) {
            birthday = true;
            out.push_back(make_line("BDAY", vcard_date(d)));
        } else if (!d.lunar && d.label == kAnniversary && !anniversary) {
            anniversary = true;
            out.push_back(make_line("ANNIVERSARY", vcard_date(d)));
        } else {
            // Parameters, not a structured value: servers escape a ";" inside a value.
            std::string label;
            // Double quotes and line breaks are left out because a vCard parameter value cannot
            // hold them, even when quoted.
            for (char c : d.label)
                if (c != '"' && c != '\r' && c != '\n') label.push_back(c);
            out.push_back(make_line(std::string(kOwnDate), vcard_date(d),
                                    {{"X-CALENDAR", !d.lunar       ? "gregorian"
                                                    : d.leap_month ? "lunar-leap"
                                                                   : "lunar"},
                                     {"X-LABEL", label}}));
        }
    }
    return out;
}

// Sets the value of the field's chosen line, or adds a line, or removes it for an empty value.
void set_scalar(VCard& card, std::string_view name, const std::string& value) {
    std::size_t at = chosen(card, name);
    // chosen passes over blank lines, so look again for any line of that name: a blank one is then
    // filled and no second line is added.
    if (at == std::string::npos) at = card.find(name);
    if (value.empty()) {
        // Just this one line goes; further lines of the same name, such as a second phone number,
        // stay.
        if (at != std::string::npos) card.lines.erase(card.lines.begin() + static_cast<std::ptrdiff_t>(at));
        return;
    }
    if (at == std::string::npos) {
        card.append(make_line(std::string(name), value));
        return;
    }
    // The value goes in as it comes; nothing is escaped here.
    card.lines[at].value = value;
    card.lines[at].raw.clear();
}

void remove_lines(VCard& card, std::string_view name) {
    std::erase_if(card.lines, [&](const ContentLine& l) { return l.name == name; });
}

// The pinyin's halves, syllables matched to the name's characters when they can be.
std::pair<std::string, std::string> phonetic(std::string_view name, std::string_view family, std::string_view pinyin) {
    // For 黄小明 with "huang xiao ming", three syllables meet three characters and the family name
    // has one, so the halves are "huang" and "xiao ming".
    auto syllables = words_of(pinyin);
    const std::string n = trim(name);
    if (all_han(n) && syllables.size() == code_points(n).size()) {
        std::size_t k = code_points(family).size();
        std::string last, first;
        for (std::size_t i = 0; i < syllables.size(); ++i) {
            std::string& part = i < k ? last : first;
            part += (part.empty() ? "" : " ") + syllables[i];
        }
        return {last, first};
    }
    // The syllables cannot be matched to characters, so the whole pinyin goes into the family half
    // and the given half stays empty.
    return {name_key(pinyin), ""};
}

void write_name(VCard& card, const CardFields& fields, const CardStamp& stamp) {
    auto [family, given] = split_name(fields.name);
    set_scalar(card, "FN", escape_text(fields.name));
    std::size_t n = card.find("N");
    // N has five parts: family, given, additional names, prefixes and suffixes; the last three are
    // written empty, as in "黄;小明;;;". Each half is escaped on its own so that the separators stay
    // bare.
    std::string value = escape_text(family) + ";" + escape_text(given) + ";;;";
    if (n == std::string::npos) {
        // With a non-empty name, set_scalar has just made sure of an FN line, so N goes in right
        // after it.
        std::size_t fn = card.find("FN");
        card.lines.insert(card.lines.begin() + static_cast<std::ptrdiff_t>(fn + 1), make_line("N", value));
    } else {
        card.lines[n].value = value;
        card.lines[n].raw.clear();
    }
    // The old phonetic lines belong to the old name, so they go even when the stamp has no pinyin
    // to replace them.
    remove_lines(card, "X-PHONETIC-FIRST-NAME");
    remove_lines(card, "X-PHONETIC-LAST-NAME");
    if (name_key(stamp.pinyin).empty()) return;
    auto [last, first] = phonetic(fields.name, family, stamp.pinyin);
    if (!first.empty()) card.append(make_line("X-PHONETIC-FIRST-NAME", escape_text(first)));
    if (!last.empty()) card.append(make_line("X-PHONETIC-LAST-NAME", escape_text(last)));
}

void write_org(VCard& card, const std::string& company) {
    std::size_t at = card.find("ORG");
    // Without an ORG line there is nothing to keep, and an empty company removes the line whole,
    // department included.
    if (at == std::string::npos || company.empty()) {
        set_scalar(card, "ORG", escape_text(company));
        return;
    }
    // Only the first component is Kinloom's; a department after it stays.
    ContentLine& line = card.lines[at];
    std::size_t cut = std::string::npos;
    for (std::size_t i = 0; i < line.value.size(); ++i) {
        // A backslash escapes the character after it, so both are skipped: in "A\;B;Sales" the cut
        // falls at the second semicolon, and ";Sales" is kept.
        if (line.value[i] == '\\') {
            ++i;
        } else if (line.value[i] == ';') {
            cut = i;
            break;
        }
    }
    line.value = escape_text(company) + (cut == std::string::npos ? "" : line.value.substr(cut));
    line.raw.clear();
}

void write_tags(VCard& card, const std::vector<std::string>& tags) {
    // The place of the first CATEGORIES line is noted before removal. All the lines removed stand
    // at or after it, so the index still marks the same spot, unless nothing follows and the new
    // line is appended.
    std::size_t at = card.find("CATEGORIES");
    remove_lines(card, "CATEGORIES");
    if (tags.empty()) return;
    std::string value;
    // Commas between tags are bare and each tag is escaped by itself. Tags from several lines end
    // up on one.
    for (std::size_t i = 0; i < tags.size(); ++i) value += (i ? "," : "") + escape_text(tags[i]);
    ContentLine line = make_line("CATEGORIES", value);
    if (at == std::string::npos || at >= card.lines.size())
        card.append(std::move(line));
    else
        card.lines.insert(card.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

// All readable date lines are removed and written anew from the fields. A date line that cannot be
// read is not matched, so it survives.
void write_dates(VCard& card, const CardFields& fields) {
    std::erase_if(card.lines, is_date_line);
    for (ContentLine& line : date_lines(fields)) card.append(std::move(line));
}

}  // namespace

// Numbers are equal when their keys are. If either has no key, the trimmed texts decide; otherwise
// two different texts without a key would count as the same number.
bool same_phone(std::string_view a, std::string_view b) {
    const std::string ka = phone_key(a), kb = phone_key(b);
    if (ka.empty() || kb.empty()) return trim(a) == trim(b);
    return ka == kb;
}

bool same_email(std::string_view a, std::string_view b) { return email_key(a) == email_key(b); }

// Order and repeats do not matter: "a, b" equals "b, a, a".
bool same_tags(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::set<std::string>(a.begin(), a.end()) == std::set<std::string>(b.begin(), b.end());
}

// Phone, email and tags are compared by the loose rules above, the other fields exactly. Dates are
// compared in their text form.
bool same_fields(const CardFields& a, const CardFields& b) {
    return a.name == b.name && same_phone(a.phone, b.phone) && same_email(a.email, b.email) && a.company == b.company &&
           a.position == b.position && a.notes == b.notes && same_tags(a.tags, b.tags) && a.dates == b.dates;
}

// The form kept in CardFields::dates: "1990-08-15", "08-15" without a year, "农历 08-15" for a lunar
// date and "农历闰 06-01" for one in a leap month. parse_date_text reads these back.
std::string date_text(const CardDate& d) {
    char out[32];
    if (d.year)
        std::snprintf(out, sizeof out, "%04d-%02d-%02d", d.year, d.month, d.day);
    else
        std::snprintf(out, sizeof out, "%02d-%02d", d.month, d.day);
    return std::string(!d.lunar ? "" : d.leap_month ? "农历闰 " : "农历 ") + out;
}

std::optional<CardDate> parse_date_text(std::string_view label, std::string_view text) {
    CardDate d;
    d.label = std::string(label);
    if (text.starts_with("农历闰 ")) {
        d.lunar = d.leap_month = true;
        text.remove_prefix(std::string_view("农历闰 ").size());
    } else if (text.starts_with("农历 ")) {
        d.lunar = true;
        text.remove_prefix(std::string_view("农历 ").size());
    }
    int year = 0, month = 0, day = 0;
    char tail = 0;
    std::string t(text);
    // The length check asks for full padding, and the final %c catches leftovers: "1990-8-15x" has
    // ten characters but converts four items instead of three, so it is refused.
    if (t.size() == 10 && std::sscanf(t.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail) == 3) {
        d.year = year;
    } else if (t.size() == 5 && std::sscanf(t.c_str(), "%2d-%2d%c", &month, &day, &tail) == 2) {
    } else {
        return std::nullopt;
    }
    d.month = month;
    d.day = day;
    return d;
}

// One label may hold several dates in a single text, parted by "、". A piece that does not parse is
// left out and the others still count.
std::vector<CardDate> dates_of(const CardFields& fields) {
    std::vector<CardDate> out;
    for (const auto& [label, text] : fields.dates) {
        std::string_view rest = text;
        while (!rest.empty()) {
            std::size_t cut = rest.find(kDateSeparator);
            if (auto d = parse_date_text(label, rest.substr(0, cut))) out.push_back(*d);
            if (cut == std::string_view::npos) break;
            // The separator is one character but several bytes, so its size is used and not 1.
            rest.remove_prefix(cut + kDateSeparator.size());
        }
    }
    return out;
}

void add_date(CardFields& fields, const CardDate& date) {
    // The first date under a label creates an empty entry; later ones are added after a separator,
    // as in "1990-08-15、农历 06-24".
    std::string& text = fields.dates[date.label];
    if (!text.empty()) text += kDateSeparator;
    text += date_text(date);
}

// Pieces are trimmed, empty ones dropped and repeats kept once, in order of first appearance: "a,
// b,,a" gives a and b. Empty text gives an empty list.
std::vector<std::string> split_tags(std::string_view text) {
    std::vector<std::string> out;
    for (;;) {
        std::size_t comma = text.find(',');
        std::string piece = trim(text.substr(0, comma));
        if (!piece.empty() && std::find(out.begin(), out.end(), piece) == out.end()) out.push_back(piece);
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

// Tags are joined as they are, so split_tags gives the same list back only when no tag holds a
// comma.
std::string join_tags(const std::vector<std::string>& tags) {
    std::string out;
    for (std::size_t i = 0; i < tags.size(); ++i) out += (i ? "," : "") + tags[i];
    return out;
}

CardFields read_card(const VCard& card) {
    CardFields f;
    f.name = scalar(card, "FN");
    // FN is the name as shown and wins; N is used only when FN is missing or blank, with its first
    // two parts as family and given name.
    if (f.name.empty()) {
        std::size_t n = card.find("N");
        if (n != std::string::npos) {
            auto parts = split_value(card.lines[n].value, ';');
            f.name = join_name(parts[0], parts.size() > 1 ? parts[1] : "");
        }
    }
    f.phone = plain_phone(scalar(card, "TEL"));
    f.email = scalar(card, "EMAIL");
    if (std::size_t org = card.find("ORG"); org != std::string::npos)
        f.company = trim(split_value(card.lines[org].value, ';')[0]);
    f.position = scalar(card, "TITLE");
    // Unlike the single-valued fields, tags and dates are collected from every line that holds
    // them. A repeated tag is kept once, and dates with the same label are joined by add_date.
    for (const ContentLine& line : card.lines) {
        if (line.name == "CATEGORIES") {
            for (const std::string& tag : split_value(line.value, ','))
                if (!trim(tag).empty() && std::find(f.tags.begin(), f.tags.end(), trim(tag)) == f.tags.end())
                    f.tags.push_back(trim(tag));
        } else if (auto date = read_date_line(line)) {
            add_date(f, *date);
        }
    }
    if (std::size_t note = card.find("NOTE"); note != std::string::npos)
        f.notes = trim(unescape_text(card.lines[note].value));
    return f;
}

std::string write_card(std::string_view previous, const CardFields& fields, const CardStamp& stamp) {
    // With no previous card the edits start from an empty version 3.0 one, so a new card and a
    // changed one take the same path.
    VCard card =
        parse_vcard(previous.empty() ? std::string_view("BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n") : previous);
    // The card's own fields are the yardstick for each test below: an equal field leaves its line
    // untouched, with its parameters and formatting.
    const CardFields now = read_card(card);
    // A UID already on the card is kept, whatever the stamp says. A new one goes after VERSION, or
    // after the first line when there is no VERSION.
    if (card.find("UID") == std::string::npos) {
        std::size_t at = card.find("VERSION");
        card.lines.insert(card.lines.begin() + static_cast<std::ptrdiff_t>(at == std::string::npos ? 1 : at + 1),
                          make_line("UID", stamp.uid));
    }
    // A card that has only N can already read as the right name, so a missing FN is tested for as
    // well. The phonetic lines are rewritten only along with the name.
    if (fields.name != now.name || card.find("FN") == std::string::npos) write_name(card, fields, stamp);
    // The loose comparison means that a number with the same key but other spacing does not
    // rewrite the line.
    if (!same_phone(fields.phone, now.phone)) set_scalar(card, "TEL", fields.phone);
    if (!same_email(fields.email, now.email)) set_scalar(card, "EMAIL", escape_text(fields.email));
    if (fields.company != now.company) write_org(card, fields.company);
    if (fields.position != now.position) set_scalar(card, "TITLE", escape_text(fields.position));
    if (!same_tags(fields.tags, now.tags)) write_tags(card, fields.tags);
    if (fields.dates != now.dates) write_dates(card, fields);
    if (fields.notes != now.notes) {
        // This is the same first NOTE line that read_card reads, so later notes on the card stay
        // as they are.
        std::size_t note = card.find("NOTE");
        if (note != std::string::npos && fields.notes.empty()) {
            card.lines.erase(card.lines.begin() + static_cast<std::ptrdiff_t>(note));
        } else if (note != std::string::npos) {
            card.lines[note].value = escape_text(fields.notes);
            card.lines[note].raw.clear();
        } else if (!fields.notes.empty()) {
            card.append(make_line("NOTE", escape_text(fields.notes)));
        }
    }
    // REV is replaced on every call, even when no field differs, so equal fields with another
    // stamp still give a different text.
    remove_lines(card, "REV");
    card.append(make_line("REV", stamp.rev));
    return write_vcard(card);
}

std::string rev_now() {
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char out[24];
    // UTC in the basic form yyyymmddThhmmssZ: 16 characters and the closing null fit the buffer.
    std::strftime(out, sizeof out, "%Y%m%dT%H%M%SZ", &utc);
    return out;
}

// The keys must match those fields_from_json looks up; a key renamed on one side alone would read
// back as empty.
nlohmann::json fields_to_json(const CardFields& f) {
    return {{"name", f.name},         {"phone", f.phone}, {"email", f.email}, {"company", f.company},
            {"position", f.position}, {"tags", f.tags},   {"notes", f.notes}, {"dates", f.dates}};
}

// Tolerates any shape: a value that is not an object gives empty fields, and a missing key or one
// of the wrong type leaves just that field empty. Within tags and dates, entries that are not
// strings are skipped.
CardFields fields_from_json(const nlohmann::json& v) {
    CardFields f;
    if (!v.is_object()) return f;
    auto text = [&](const char* key) {
        auto it = v.find(key);
        return it != v.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    f.name = text("name");
    f.phone = text("phone");
    f.email = text("email");
    f.company = text("company");
    f.position = text("position");
    f.notes = text("notes");
    if (auto it = v.find("tags"); it != v.end() && it->is_array())
        for (const auto& t : *it)
            if (t.is_string()) f.tags.push_back(t.get<std::string>());
    if (auto it = v.find("dates"); it != v.end() && it->is_object())
        for (const auto& [label, text_value] : it->items())
            if (text_value.is_string()) f.dates[label] = text_value.get<std::string>();
    return f;
}

}  // namespace kinloom::carddav
