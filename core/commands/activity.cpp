/*
 * Turns an optional day into activity figures written directly as JSON text. The day is decoded
 * along with the other arguments, so a bad date is rejected before the gate and before
 * get_activity() runs. The finished text travels in an Encoded, which the bridge moves into the
 * reply without quoting it again.
 */
#include "activity.hpp"

#include <ctime>
#include <nlohmann/json.hpp>

#include "../db/activity.hpp"

namespace kinloom {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::chrono::year_month_day> parse_day(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // std::stoi would throw on letters and accept a sign: without this test "2024-+1-05" would
    // pass as January.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!is_digit(text[i])) return std::nullopt;
    const int y = std::stoi(text.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    // The right shape is not enough: 2023-02-29 gets this far and is refused here, while
    // 2024-02-29 is a real day.
    if (!day.ok()) return std::nullopt;
    return day;
}

std::chrono::year_month_day local_today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 mean February 2024.
    return {std::chrono::year{local.tm_year + 1900}, std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
            std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

}  // namespace

template <>
std::expected<CalendarDay, DecodeError> decode<CalendarDay>(const nlohmann::json& value) {
    auto text = decode<std::string>(value);
    if (!text) return std::unexpected(std::move(text.error()));
    auto day = parse_day(*text);
    if (!day) return std::unexpected("invalid value: " + describe(value) + ", expected a date YYYY-MM-DD");
    return CalendarDay{*day};
}

namespace commands {

namespace {

void append_activity(std::string& out, const db::Activity& a) {
    out += "{\"months\":[";
    // The comma goes before every element but the first, so an empty list comes out as [].
    for (std::size_t i = 0; i < a.months.size(); ++i) {
        if (i) out.push_back(',');
        out += "{\"month\":";
        json_out::append_string(out, a.months[i].month);
        out += ",\"by_type\":{";
        // This loop has no index to test, so a flag places the commas; a month without types gives
        // {}.
        bool first = true;
        for (const auto& [type, count] : a.months[i].by_type) {
            if (!first) out.push_back(',');
            first = false;
            json_out::append_string(out, type);
            out.push_back(':');
            json_out::append_int(out, count);
        }
        out += "}}";
    }
    out += "],\"days\":[";
    for (std::size_t i = 0; i < a.days.size(); ++i) {
        if (i) out.push_back(',');
        out += "{\"date\":";
        json_out::append_string(out, a.days[i].date);
        out += ",\"count\":";
        json_out::append_int(out, a.days[i].count);
        out.push_back('}');
    }
    out += "],\"top_tags\":[";
    for (std::size_t i = 0; i < a.top_tags.size(); ++i) {
        if (i) out.push_back(',');
        append_json(out, a.top_tags[i]);
    }
    out += "]}";
}

}  // namespace

Result<json_out::Encoded> get_activity(AppState& state, const std::optional<CalendarDay>& today) {
    // The clock is read only when no day was given.
    auto activity = db::activity(state.db, today ? today->value : local_today());
    if (!activity) return std::unexpected(std::move(activity.error()));
    json_out::Encoded reply;
    append_activity(reply.text, *activity);
    return reply;
}

}  // namespace commands
}  // namespace kinloom
