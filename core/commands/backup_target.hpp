#pragma once

#include <string>

#include "../db/database.hpp"

// Where a backup may be written. The sealed file is renamed over its target,
// so the target must be a new name or a plain file of the user's: never the
// store itself or its companions (under any name, hard links included), a
// folder, a link, a device or a pipe.
namespace kinloom::commands {

inline constexpr const char* kCannotOverwrite = "不能覆盖这个文件";

Status check_backup_target(Database& db, const std::string& target);

}  // namespace kinloom::commands
