#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../reminder_records.hpp"
#include "database.hpp"

// The dates remembered for each contact (birthdays, anniversaries, ...).
namespace kinloom::db {

// Stores `date` as given: a new row when `create`, else replaces the row
// with its id. Fails with "not found" for a missing contact or date.
Status save_contact_date(Database& db, const ContactDate& date, bool create);
// A contact's dates, or with no contact every contact's, grouped by contact.
Result<std::vector<ContactDate>> contact_dates_of(Database& db, std::optional<std::string_view> contact_id);
Status delete_contact_date(Database& db, std::string_view id);

struct NamedDate {
    ContactDate date;
    std::string name;  // the contact's
};

// Every remembered date with its contact's name.
Result<std::vector<NamedDate>> all_contact_dates(Database& db);

}  // namespace kinloom::db
