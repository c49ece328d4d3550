#include "preferences.hpp"

#include "../db/preferences.hpp"

namespace kinloom::commands {

namespace {

// Generous for any switch or choice; a bound so a page cannot grow the row without end.
constexpr std::size_t kMaxKeyBytes = 64;
constexpr std::size_t kMaxValueBytes = 4096;

}  // namespace

Result<json_out::Encoded> get_preferences(AppState& state) { return db::preferences::get_all(state.db); }

Status set_preference(AppState& state, const std::string& key, const std::optional<std::string>& value) {
    if (key.empty() || key.size() > kMaxKeyBytes) return std::unexpected(AppError::invalid("偏好设置的名称无效"));
    if (value && value->size() > kMaxValueBytes) return std::unexpected(AppError::invalid("偏好设置的值太长"));
    return db::preferences::set(state.db, key, value);
}

}  // namespace kinloom::commands
