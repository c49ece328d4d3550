#pragma once

#include <optional>
#include <string_view>
#include <tuple>

#include "../db/import.hpp"

namespace kinloom {

// The arguments of import_records, in the handler's order: data, dry_run.
using ImportArgs = std::tuple<db::ImportBatch, std::optional<bool>>;

// A quick reading of the arguments' text straight into the batch, for the
// common case of a large, well-formed import: every item an object of texts
// (or nulls) with its required fields present. Anything else (invalid JSON,
// a number where a text belongs, a missing name, keys it does not know at
// the top) gives nothing, and the command is decoded the usual way, which
// finds and names the problem.
std::optional<ImportArgs> read_import_args(std::string_view text);

}  // namespace kinloom
