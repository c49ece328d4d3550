#pragma once

#include <string>

#include "../app_state.hpp"
#include "../json_writer.hpp"

// Two-way sync with the user's CardDAV address book.
namespace kinloom::commands {

// {"addressbooks": [{"href", "name"}]}
Result<json_out::Encoded> carddav_discover(AppState& state, const std::string& url, const std::string& username,
                                           const std::string& password);
Status carddav_set_account(AppState& state, const std::string& url, const std::string& username,
                           const std::string& password, const std::string& addressbook);
// {"url", "username", "addressbook", "last_sync", "last_error"} or null; never the password.
Result<json_out::Encoded> carddav_get_account(AppState& state);
Status carddav_remove_account(AppState& state);
// The counts of what one sync did.
Result<json_out::Encoded> carddav_sync(AppState& state);

}  // namespace kinloom::commands
