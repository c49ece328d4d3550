#pragma once

#include <optional>
#include <string>
#include <vector>

#include "../app_state.hpp"
#include "../reminder_records.hpp"

// The dates remembered for a contact: birthdays, anniversaries, any label;
// Gregorian or lunar, with or without a year.
namespace kinloom::commands {

Result<ContactDate> save_contact_date(AppState& state, const SaveContactDateRequest& req);
// Without a contact, every contact's dates (the vCard export's).
Result<std::vector<ContactDate>> get_contact_dates(AppState& state, const std::optional<std::string>& contact_id);
Status delete_contact_date(AppState& state, const std::string& id);

}  // namespace kinloom::commands
