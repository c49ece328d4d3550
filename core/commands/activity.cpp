/*
 * Turns the store's activity figures for one requested day into a single JSON reply, written
 * straight into the reply's text, with a bad day or a failed query handed back as the error before
 * any JSON is built.
 */
#include "activity.hpp"

#include "../dates.hpp"
#include "../db/activity.hpp"

namespace kinloom {

namespace commands {

namespace {

// Commas go before every element but the first, so an empty activity still gives valid JSON:
// {"months":[],"days":[],"top_tags":[]}.
void append_activity(std::string& out, const db::Activity& a) {
    out += "{\"months\":[";
    for (std::size_t i = 0; i < a.months.size(); ++i) {
        if (i) out.push_back(',');
        out += "{\"month\":";
        json_out::append_string(out, a.months[i].month);
        out += ",\"by_type\":{";
        // The map is walked without an index, so a flag restarted for each month marks the first
        // entry; two types with counts 2 and 1 become {"a":2,"b":1}.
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

Result<json_out::Encoded> get_activity(AppState& state, const std::optional<std::string>& today_text) {
    auto today = dates::requested_day(today_text);
    if (!today) return std::unexpected(std::move(today.error()));
    // The chrono month and day types are built from unsigned values, hence the casts.
    const std::chrono::year_month_day day{std::chrono::year{today->year},
                                          std::chrono::month{static_cast<unsigned>(today->month)},
                                          std::chrono::day{static_cast<unsigned>(today->day)}};
    auto activity = db::activity(state.db, day);
    if (!activity) return std::unexpected(std::move(activity.error()));
    json_out::Encoded reply;
    append_activity(reply.text, *activity);
    return reply;
}

}  // namespace commands
}  // namespace kinloom
