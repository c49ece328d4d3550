#include <array>

#include "../vault/base64.hpp"
#include "../vault/crypto.hpp"
#include "../vault/random.hpp"
#include "commands.hpp"

// The master password's lifecycle. Every step that can fail runs before the
// lock state is touched, and the lock state is touched with no store
// operation in flight, so the two locks are never held together.
namespace kinloom::commands {

namespace {

constexpr std::size_t kWrappingSaltSize = 16;
// Argon2's least salt.
constexpr std::size_t kMinWrappingSaltSize = 8;

Status draw_random(std::span<std::uint8_t> out) {
    if (auto ok = vault::fill_random(out); !ok)
        return std::unexpected(AppError::crypto("随机数生成失败: " + ok.error()));
    return {};
}

}  // namespace

Result<bool> check_has_master_password(AppState& state) { return state.db.has_master_key(); }

Status setup_master_password(AppState& state, const std::string& password) {
    // Replacing the password needs either an empty store or an open vault.
    if (!state.is_unlocked()) {
        auto exists = state.db.has_master_key();
        if (!exists) return std::unexpected(std::move(exists.error()));
        if (*exists) return std::unexpected(AppError::app_locked());
    }

    std::array<std::uint8_t, kWrappingSaltSize> salt;
    if (auto ok = draw_random(salt); !ok) return ok;
    auto wrapping_key = crypto::derive_wrapping_key(password, salt);
    if (!wrapping_key) return std::unexpected(std::move(wrapping_key.error()));
    auto verifier = crypto::create_password_hash(password);
    if (!verifier) return std::unexpected(std::move(verifier.error()));

    DataKey data_key;
    if (auto ok = draw_random({data_key.data(), data_key.size()}); !ok) return ok;
    auto wrapped = crypto::encrypt_data_key(data_key.bytes(), wrapping_key->span());
    if (!wrapped) return std::unexpected(std::move(wrapped.error()));
    const std::string salt_text = vault::base64::encode_padded(salt);

    if (auto saved = state.db.save_master_key(salt_text, *verifier, *wrapped); !saved) return saved;
    state.set_data_key(data_key, MasterKeyRow{salt_text, *verifier, *wrapped});
    return {};
}

Status unlock(AppState& state, const std::string& password) {
    auto row = state.db.get_master_key();
    if (!row) return std::unexpected(std::move(row.error()));

    // A salt no key can be derived from is known damaged whatever the password.
    auto salt = vault::base64::decode_padded(row->salt);
    if (!salt || salt->size() < kMinWrappingSaltSize) return std::unexpected(AppError::master_key_damaged());

    auto matches = crypto::verify_password(password, row->verifier);
    if (!matches) return std::unexpected(std::move(matches.error()));
    if (!*matches) return std::unexpected(AppError::master_password_wrong());

    auto wrapping_key = crypto::derive_wrapping_key(password, *salt);
    if (!wrapping_key) return std::unexpected(std::move(wrapping_key.error()));
    // The right password and still no key: the wrapped key itself is damaged.
    auto key = crypto::decrypt_data_key(row->encrypted_data_key, wrapping_key->span());
    if (!key) return std::unexpected(AppError::master_key_damaged());

    state.set_data_key(*key, *row);
    return {};
}

Status lock(AppState& state) {
    state.lock();
    return {};
}

Result<bool> is_unlocked(AppState& state) { return state.is_unlocked(); }

}  // namespace kinloom::commands
