#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../app_state.hpp"
#include "../json_writer.hpp"
#include "../reminder_records.hpp"

// Keeping in touch: cadences per contact and per tag, the dashboard's
// reminders, and a contact's whole timeline.
namespace kinloom::commands {

// No days removes the setting.
Status set_contact_cadence(AppState& state, const std::string& contact_id, const std::optional<std::int64_t>& days);
Status set_tag_cadence(AppState& state, const std::string& tag, const std::optional<std::int64_t>& days);
Result<std::vector<TagCadence>> get_tag_cadences(AppState& state);
Result<ContactCadence> get_contact_cadence(AppState& state, const std::string& contact_id);

// `today` as "YYYY-MM-DD"; none: the local calendar day.
Result<Reminders> get_reminders(AppState& state, const std::optional<std::string>& today);

// A contact's interactions, newest first, 100 a page, pages from 0.
inline constexpr std::int64_t kTimelinePageSize = 100;
Result<json_out::Encoded> get_contact_timeline(AppState& state, const std::string& contact_id,
                                               const std::optional<std::int64_t>& page);

// A contact's relations, both ways, newest first (get_relations' records).
Result<json_out::Encoded> get_contact_relations(AppState& state, const std::string& contact_id);

}  // namespace kinloom::commands
