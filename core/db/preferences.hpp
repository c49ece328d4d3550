#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "../json_writer.hpp"
#include "database.hpp"

// The document's own preferences (sort order, switches): text values by key,
// kept apart from the settings row so that its reply never changes.
namespace kinloom::db::preferences {

// Every preference as one JSON object of strings, keys in byte order.
Result<json_out::Encoded> get_all(Database& db);

// The value of `key`, none when it is not set.
Result<std::optional<std::string>> get(Database& db, std::string_view key);

// Sets `key` to `value`, or removes it when `value` is absent.
Status set(Database& db, std::string_view key, const std::optional<std::string>& value);

}  // namespace kinloom::db::preferences
