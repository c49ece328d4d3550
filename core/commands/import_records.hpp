#pragma once

#include <nlohmann/json_fwd.hpp>

#include "../app_state.hpp"
#include "../db/import.hpp"
#include "../decode.hpp"

namespace kinloom {

// The lists of an import as the document sends them. Only a `data` that is
// not an object fails to decode; a bad item becomes the batch's problem, so
// the command can name it with its list and position.
template <>
std::expected<db::ImportBatch, DecodeError> decode<db::ImportBatch>(const nlohmann::json& value);

namespace db {
// The reply; beside its type, so the command table finds it.
void append_json(std::string& out, const ImportCounts& counts);
}  // namespace db

namespace commands {

// {"contacts","relations","interactions","skipped"}: what was written, or
// with dry_run what would be.
Result<db::ImportCounts> import_records(AppState& state, const db::ImportBatch& data,
                                        const std::optional<bool>& dry_run);

}  // namespace commands

}  // namespace kinloom
