/*
 * Works out whom to get in touch with and which remembered dates are near, and stores the cadences
 * behind the former. A cadence is a number of days set on a contact or on a tag; tag_defaults and
 * tag_default_of find the tags' one, and due_of turns the winner into a due date. Both
 * get_reminders and get_contact_cadence go through these helpers, so the list and a contact's own
 * page agree. Remembered dates take a separate path through next_occurrence. The timeline and
 * relations commands at the end only forward to the database.
 */
#include "reminders.hpp"

#include <algorithm>
#include <map>

#include "../dates.hpp"
#include "../db/cadence.hpp"
#include "../db/contact_dates.hpp"
#include "../db/contact_relations.hpp"
#include "../db/timeline.hpp"
#include "../tags.hpp"

namespace kinloom::commands {

namespace {

using dates::Date;

constexpr std::int64_t kMaxCadenceDays = 36500;
// How many days before its due date a contact is already listed.
constexpr std::int64_t kKeepInTouchAhead = 7;
constexpr std::int64_t kUpcomingAhead = 30;

// A missing number passes and goes on to the store as it is.
Status check_days(const std::optional<std::int64_t>& days) {
    if (days && (*days < 1 || *days > kMaxCadenceDays))
        return std::unexpected(AppError::invalid("联系频率无效: 天数应在 1 到 36500 之间"));
    return {};
}

struct TagDefault {
    std::int64_t days;
    Date set_on;
};
using TagDefaults = std::map<std::string, TagDefault, std::less<>>;

// A stored day that cannot be parsed counts as today, which gives the contacts a full cadence from
// now instead of an error.
Result<TagDefaults> tag_defaults(Database& db) {
    auto rows = db::tag_cadences(db);
    if (!rows) return std::unexpected(std::move(rows.error()));
    TagDefaults defaults;
    for (auto& row : *rows) {
        defaults.emplace(std::move(row.tag),
                         TagDefault{row.days, dates::parse_iso(row.set_on).value_or(dates::local_today())});
    }
    return defaults;
}

// The most frequent default among a contact's tags.
std::optional<TagDefault> tag_default_of(const TagDefaults& defaults, std::string_view tags) {
    std::optional<TagDefault> found;
    while (!tags.empty()) {
        const std::size_t comma = tags.find(',');
        const std::string_view tag = trim_white_space(tags.substr(0, comma));
        tags = comma == std::string_view::npos ? std::string_view{} : tags.substr(comma + 1);
        // The map's std::less<> lets it be searched with a string_view, without making a string
        // for each tag.
        auto it = defaults.find(tag);
        // With tags at 90 and 30 days, 30 wins. On a tie the tag listed first is kept, together
        // with its own start day.
        if (it != defaults.end() && (!found || it->second.days < found->days)) found = it->second;
    }
    return found;
}

struct Due {
    std::int64_t days;
    Date date;
};

// The contact's own cadence wins over its tags'. The due date counts from
// the latest interaction, or without one from the day the cadence began
// to apply to this contact.
std::optional<Due> due_of(const db::CadenceRow& row, const std::optional<TagDefault>& from_tags) {
    std::int64_t days;
    Date start;
    if (row.days) {
        days = *row.days;
        start = dates::parse_iso(row.set_on).value_or(dates::local_today());
    } else if (from_tags) {
        days = from_tags->days;
        start = from_tags->set_on;
        // A contact made after the tag's cadence was set counts from its own creation: set on 1
        // January with 30 days, created on 20 January, due on 19 February.
        if (auto created = dates::local_day_of(row.created_at)) start = std::max(start, *created);
    } else {
        return std::nullopt;
    }
    // The latest interaction replaces the start even when it is older than the cadence, so a newly
    // set cadence can be overdue at once. A day that cannot be read leaves the start as it was.
    if (row.last_interaction) {
        if (auto last = dates::local_day_of(*row.last_interaction)) start = *last;
    }
    return Due{days, dates::add_days(start, days)};
}

// The next day on or after `today` that a remembered date falls on, with
// the count of years when its year is known.
std::optional<std::pair<Date, std::optional<std::int64_t>>> next_occurrence(const ContactDate& d, const Date& today) {
    // Starts a year early because the last lunar month usually falls in the next Gregorian year.
    // For a Gregorian date that first round is always past and is skipped.
    for (int year = today.year - 1; year <= today.year + 1; ++year) {
        std::optional<Date> day;
        if (d.lunar) {
            day = dates::lunar_in_year(d.month, d.day, d.leap_month, year);
        } else if (year >= 1) {
            day = dates::gregorian_in_year(d.month, d.day, year);
        }
        // With today 10 June 2024, 3 March is past in 2023 and 2024, so 2025 is returned; a known
        // year of 1990 then gives 35.
        if (!day || *day < today) continue;
        std::optional<std::int64_t> years;
        if (d.year) {
            if (year < *d.year) continue;  // before the date itself
            years = year - *d.year;
        }
        return std::pair{*day, years};
    }
    return std::nullopt;
}

}  // namespace

Status set_contact_cadence(AppState& state, const std::string& contact_id, const std::optional<std::int64_t>& days) {
    if (auto ok = check_days(days); !ok) return ok;
    return db::set_contact_cadence(state.db, contact_id, days, dates::format_iso(dates::local_today()));
}

Status set_tag_cadence(AppState& state, const std::string& tag, const std::optional<std::int64_t>& days) {
    if (auto ok = check_days(days); !ok) return ok;
    const std::string_view trimmed = trim_white_space(tag);
    // Contacts' tags are split at commas and trimmed, so a tag holding a comma could never match
    // one.
    if (trimmed.empty() || trimmed.find(',') != std::string_view::npos)
        return std::unexpected(AppError::invalid("标签无效: " + tag));
    return db::set_tag_cadence(state.db, trimmed, days, dates::format_iso(dates::local_today()));
}

Result<std::vector<TagCadence>> get_tag_cadences(AppState& state) {
    auto rows = db::tag_cadences(state.db);
    if (!rows) return std::unexpected(std::move(rows.error()));
    std::vector<TagCadence> cadences;
    cadences.reserve(rows->size());
    for (auto& row : *rows) cadences.push_back({std::move(row.tag), row.days});
    return cadences;
}

Result<ContactCadence> get_contact_cadence(AppState& state, const std::string& contact_id) {
    auto defaults = tag_defaults(state.db);
    if (!defaults) return std::unexpected(std::move(defaults.error()));
    // The flag is true even without tag defaults, unlike in get_reminders, as an empty result is
    // taken here to mean that the contact does not exist.
    auto rows = db::cadence_rows(state.db, true, contact_id);
    if (!rows) return std::unexpected(std::move(rows.error()));
    if (rows->empty()) return std::unexpected(AppError::not_found(contact_id));
    const db::CadenceRow& row = rows->front();
    const auto from_tags = tag_default_of(*defaults, row.tags);
    ContactCadence cadence{.days = row.days, .tag_days = std::nullopt, .due_date = std::nullopt};
    // Reported even when the contact has its own cadence, although due_of then ignores it.
    if (from_tags) cadence.tag_days = from_tags->days;
    if (auto due = due_of(row, from_tags)) cadence.due_date = dates::format_iso(due->date);
    return cadence;
}

Result<Reminders> get_reminders(AppState& state, const std::optional<std::string>& today_text) {
    auto today = dates::requested_day(today_text);
    if (!today) return std::unexpected(std::move(today.error()));
    auto defaults = tag_defaults(state.db);
    if (!defaults) return std::unexpected(std::move(defaults.error()));
    auto rows = db::cadence_rows(state.db, !defaults->empty());
    if (!rows) return std::unexpected(std::move(rows.error()));

    Reminders reminders;
    for (auto& row : *rows) {
        const auto from_tags = defaults->empty() ? std::nullopt : tag_default_of(*defaults, row.tags);
        auto due = due_of(row, from_tags);
        if (!due) continue;
        // Positive when the due date has passed, 0 on the day, negative before it. Due in 7 days
        // gives -7 and is kept; due in 8 is dropped.
        const std::int64_t overdue = dates::days_between(due->date, *today);
        if (overdue < -kKeepInTouchAhead) continue;
        reminders.keep_in_touch.push_back(
            {std::move(row.contact_id), std::move(row.name), dates::format_iso(due->date), overdue});
    }
    // The most overdue come first; name and then id settle ties, so the order is the same on each
    // call.
    std::sort(reminders.keep_in_touch.begin(), reminders.keep_in_touch.end(), [](const auto& a, const auto& b) {
        if (a.days_overdue != b.days_overdue) return a.days_overdue > b.days_overdue;
        if (a.name != b.name) return a.name < b.name;
        return a.contact_id < b.contact_id;
    });

    auto remembered = db::all_contact_dates(state.db);
    if (!remembered) return std::unexpected(std::move(remembered.error()));
    for (auto& named : *remembered) {
        auto next = next_occurrence(named.date, *today);
        if (!next) continue;
        // Never negative, since next_occurrence returns no day before today; a date 30 days ahead
        // is still listed.
        const std::int64_t in_days = dates::days_between(*today, next->first);
        if (in_days > kUpcomingAhead) continue;
        reminders.upcoming.push_back({std::move(named.date.contact_id), std::move(named.name),
                                      std::move(named.date.label), dates::format_iso(next->first), next->second,
                                      in_days});
    }
    std::sort(reminders.upcoming.begin(), reminders.upcoming.end(), [](const auto& a, const auto& b) {
        if (a.in_days != b.in_days) return a.in_days < b.in_days;
        if (a.name != b.name) return a.name < b.name;
        return a.label < b.label;
    });
    return reminders;
}

Result<json_out::Encoded> get_contact_timeline(AppState& state, const std::string& contact_id,
                                               const std::optional<std::int64_t>& page) {
    const std::int64_t number = page.value_or(0);
    if (number < 0 || number > 1'000'000'000) return std::unexpected(AppError::invalid("页码无效"));
    json_out::Encoded reply;
    if (auto ok = db::append_timeline_json(state.db, contact_id, number, kTimelinePageSize, reply.text); !ok)
        return std::unexpected(std::move(ok.error()));
    return reply;
}

Result<json_out::Encoded> get_contact_relations(AppState& state, const std::string& contact_id) {
    json_out::Encoded reply;
    if (auto ok = db::append_contact_relations_json(state.db, contact_id, reply.text); !ok)
        return std::unexpected(std::move(ok.error()));
    return reply;
}

}  // namespace kinloom::commands
