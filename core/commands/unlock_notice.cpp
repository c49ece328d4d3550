/*
 * Builds the title and body of the notification from the same reminders the dashboard gets. The
 * lock and the preference are checked before anything is read from the reminders, which are then
 * narrowed to what counts today. The title gives full counts, while the body lists a few lines of
 * each kind, dates first.
 */
#include "unlock_notice.hpp"

#include "../db/preferences.hpp"
#include "reminders.hpp"

namespace kinloom::commands {

namespace {

// Enough to read at a glance; the dashboard has the rest.
constexpr std::size_t kLinesPerSection = 5;

// As the dashboard words it: "30 岁生日", "结婚 5 周年", or the label.
std::string date_title(const Upcoming& u) {
    // A date with no known year, or in its very first year, has no anniversary to count, so the
    // label stands alone.
    if (!u.years || *u.years <= 0) return u.label;
    if (u.label.find("生日") != std::string::npos) return std::to_string(*u.years) + " 岁" + u.label;
    return u.label + " " + std::to_string(*u.years) + " 周年";
}

std::string due_text(const KeepInTouch& k) {
    if (k.days_overdue == 0) return "今天到期";
    return "已超期 " + std::to_string(k.days_overdue) + " 天";
}

void add_line(std::string& body, const std::string& line) {
    // The break goes before a line, not after it, so the body never ends in one.
    if (!body.empty()) body.push_back('\n');
    body += line;
}

}  // namespace

Result<std::optional<UnlockNotice>> unlock_notice(AppState& state, const std::optional<std::string>& today) {
    if (!state.is_unlocked()) return std::nullopt;
    auto on = db::preferences::get(state.db, kUnlockNoticePreference);
    if (!on) return std::unexpected(std::move(on.error()));
    if (*on != "on") return std::nullopt;
    auto reminders = get_reminders(state, today);
    if (!reminders) return std::unexpected(std::move(reminders.error()));

    // These point into the reminders' own vectors, which must stay unchanged until the body is
    // written.
    std::vector<const Upcoming*> dates;
    for (const auto& u : reminders->upcoming)
        if (u.in_days == 0) dates.push_back(&u);
    std::vector<const KeepInTouch*> due;
    for (const auto& k : reminders->keep_in_touch)
        if (k.days_overdue >= 0) due.push_back(&k);
    if (dates.empty() && due.empty()) return std::nullopt;

    UnlockNotice notice;
    if (!dates.empty()) notice.title = "今天有 " + std::to_string(dates.size()) + " 个重要日期";
    // With 2 dates and 3 contacts the title reads "今天有 2 个重要日期，3 人该联系了".
    if (!due.empty()) {
        if (!notice.title.empty()) notice.title += "，";
        notice.title += std::to_string(due.size()) + " 人该联系了";
    }
    for (std::size_t i = 0; i < dates.size() && i < kLinesPerSection; ++i)
        add_line(notice.body, dates[i]->name + " · " + date_title(*dates[i]));
    // Seven dates give five lines and then "还有 2 个重要日期".
    if (dates.size() > kLinesPerSection)
        add_line(notice.body, "还有 " + std::to_string(dates.size() - kLinesPerSection) + " 个重要日期");
    for (std::size_t i = 0; i < due.size() && i < kLinesPerSection; ++i)
        add_line(notice.body, due[i]->name + " · " + due_text(*due[i]));
    if (due.size() > kLinesPerSection)
        add_line(notice.body, "还有 " + std::to_string(due.size() - kLinesPerSection) + " 人该联系了");
    return notice;
}

}  // namespace kinloom::commands
