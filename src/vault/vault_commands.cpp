/*
 * Answers the vault commands from AppState: the database tells whether a master key is stored,
 * while locking and the unlocked check act on the state itself, and lock reports success.
 */
#include "../commands/commands.hpp"

namespace kinloom::commands {

Result<bool> check_has_master_password(AppState& state) { return state.db.has_master_key(); }

// The master password itself arrives with the vault's cryptography.
Status setup_master_password(AppState&, const std::string&) {
    return std::unexpected(AppError::crypto("主密码功能尚未可用"));
}

Status unlock(AppState&, const std::string&) { return std::unexpected(AppError::crypto("主密码功能尚未可用")); }

Status lock(AppState& state) {
    state.lock();
    return {};
}

Result<bool> is_unlocked(AppState& state) { return state.is_unlocked(); }

}  // namespace kinloom::commands
