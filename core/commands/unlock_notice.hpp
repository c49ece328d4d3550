#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../app_state.hpp"

// The desktop notification shown after an unlock: today's remembered dates
// and the contacts due for a call. The host sends it; the texts are made here.
namespace kinloom::commands {

// The document's switch, kept in the preferences; any value but "on" is off.
inline constexpr std::string_view kUnlockNoticePreference = "notify.unlock";

struct UnlockNotice {
    std::string title;
    std::string body;
    friend bool operator==(const UnlockNotice&, const UnlockNotice&) = default;
};

// None while locked (a notification must never carry a name then), with the
// switch off, or when nothing is due today. `today` as in get_reminders.
Result<std::optional<UnlockNotice>> unlock_notice(AppState& state, const std::optional<std::string>& today);

}  // namespace kinloom::commands
