#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../reminder_records.hpp"
#include "database.hpp"

// How often the user means to be in touch: per contact, and a default per tag.
namespace kinloom::db {

// A cadence is 1 to kMaxCadenceDays days. A stored count outside that (a
// store changed by other means) reads as no cadence.
inline constexpr std::int64_t kMaxCadenceDays = 36500;
inline bool is_cadence(std::int64_t days) { return days >= 1 && days <= kMaxCadenceDays; }

// Sets (or, with no days, removes) a contact's cadence, set on day `set_on`.
// Fails with "not found" for a missing contact.
Status set_contact_cadence(Database& db, std::string_view contact_id, std::optional<std::int64_t> days,
                           std::string_view set_on);
Status set_tag_cadence(Database& db, std::string_view tag, std::optional<std::int64_t> days, std::string_view set_on);

struct TagCadenceRow {
    std::string tag;
    std::int64_t days = 0;
    std::string set_on;
};
// By tag.
Result<std::vector<TagCadenceRow>> tag_cadences(Database& db);

// What the due date of one contact is made from.
struct CadenceRow {
    std::string contact_id;
    std::string name;
    std::string tags;
    std::string created_at;
    std::optional<std::int64_t> days;  // the contact's own
    std::string set_on;                // of the contact's own
    std::optional<std::string> last_interaction;
};

// The contacts that may have a cadence: those with their own, and with
// `with_tags` also every contact with tags. With `contact_id`, that one only.
Result<std::vector<CadenceRow>> cadence_rows(Database& db, bool with_tags,
                                             std::optional<std::string_view> contact_id = std::nullopt);

}  // namespace kinloom::db
