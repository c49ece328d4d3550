#include <array>

#include "../vault/base64.hpp"
#include "../vault/crypto.hpp"
#include "../vault/random.hpp"
#include "backup.hpp"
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

// Opens the store with the data key at the first unlock of a session; a
// store from before encryption is encrypted then, after its automatic backup
// with the master password.
Status open_store(AppState& state, const DataKey& key, const std::string& password) {
    if (state.db.is_open()) return {};
    const std::string data_dir = state.db.directory();
    bool encrypted = false;
    auto before = [&](sqlite3* plain) { return write_encryption_backup(plain, data_dir, password); };
    if (auto ok = state.db.open_keyed(key.span(), before, &encrypted); !ok) return ok;
    if (encrypted) state.store_encrypted_notice = true;
    return {};
}

Status save_vault(AppState& state, std::string_view salt, std::string_view verifier, std::string_view wrapped) {
    return state.db.save_master_key(salt, verifier, wrapped);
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

    // An open notebook keeps its data key (its pages are encrypted with it);
    // a new one draws its own.
    DataKey data_key;
    if (auto current = state.db.key_in_use()) {
        data_key = DataKey(*current);
    } else if (auto ok = draw_random({data_key.data(), data_key.size()}); !ok) {
        return ok;
    }
    auto wrapped = crypto::encrypt_data_key(data_key.bytes(), wrapping_key->span());
    if (!wrapped) return std::unexpected(std::move(wrapped.error()));
    const std::string salt_text = vault::base64::encode_padded(salt);

    // The key file before the store: a store is never keyed with a key no
    // file holds.
    const bool was_open = state.db.is_open();
    if (auto saved = save_vault(state, salt_text, *verifier, *wrapped); !saved) return saved;
    if (auto opened = open_store(state, data_key, password); !opened) {
        if (!was_open) (void)state.db.forget_vault();
        return opened;
    }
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

    if (auto opened = open_store(state, *key, password); !opened) return opened;
    state.set_data_key(*key, *row);
    return {};
}

Status lock(AppState& state) {
    state.lock();
    return {};
}

Result<bool> is_unlocked(AppState& state) { return state.is_unlocked(); }

}  // namespace kinloom::commands
