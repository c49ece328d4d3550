#include <array>

#include "../vault/base64.hpp"
#include "../vault/crypto.hpp"
#include "../vault/random.hpp"
#include "commands.hpp"
#include "edits.hpp"

// A new master password wraps the same data key: nothing but the key file
// (and the store's copy of the vault row) changes; the store is not
// encrypted again.
namespace kinloom::commands {

namespace {

// In bytes; the padded base64 text kept in the row is 24 characters long.
constexpr std::size_t kWrappingSaltSize = 16;

}  // namespace

Status change_master_password(AppState& state, const std::string& current, const std::string& next) {
    auto row = state.db.get_master_key();
    if (!row) return std::unexpected(std::move(row.error()));
    auto matches = crypto::verify_password(current, row->verifier);
    if (!matches) return std::unexpected(std::move(matches.error()));
    if (!*matches) return std::unexpected(AppError::master_password_wrong());

    // The key as stored, unwrapped with the current password.
    auto old_salt = vault::base64::decode_padded(row->salt);
    if (!old_salt) return std::unexpected(AppError::crypto(std::move(old_salt.error())));
    auto old_wrapping = crypto::derive_wrapping_key(current, *old_salt);
    if (!old_wrapping) return std::unexpected(std::move(old_wrapping.error()));
    auto data_key = crypto::decrypt_data_key(row->encrypted_data_key, old_wrapping->span());
    if (!data_key) return std::unexpected(std::move(data_key.error()));

    std::array<std::uint8_t, kWrappingSaltSize> salt;
    if (auto ok = vault::fill_random(salt); !ok)
        return std::unexpected(AppError::crypto("随机数生成失败: " + ok.error()));
    auto wrapping = crypto::derive_wrapping_key(next, salt);
    if (!wrapping) return std::unexpected(std::move(wrapping.error()));
    auto verifier = crypto::create_password_hash(next);
    if (!verifier) return std::unexpected(std::move(verifier.error()));
    auto wrapped = crypto::encrypt_data_key(data_key->bytes(), wrapping->span());
    if (!wrapped) return std::unexpected(std::move(wrapped.error()));

    MasterKeyRow rewrapped{vault::base64::encode_padded(salt), *verifier, *wrapped};
    if (auto ok = state.db.save_master_key(rewrapped.salt, rewrapped.verifier, rewrapped.encrypted_data_key); !ok)
        return ok;
    // Unlocked against the new record, so another copy's wipe or new password
    // is noticed exactly as after an unlock.
    state.set_data_key(*data_key, rewrapped);
    return {};
}

// The forgotten password's way out: the key destroyed and the store file
// removed, in the time of a few unlinks whatever the notebook's size.
Status start_over(AppState& state) { return wipe_all_data(state); }

}  // namespace kinloom::commands
