#include "app_state.hpp"

namespace kinloom {

void AppState::lock() {
    {
        std::lock_guard guard(key_mutex_);
        data_key_.reset();
        unlocked_row_.reset();
    }
    // The store's lock is taken only after the key's is released.
    db.with_connection([this](sqlite3*) { contact_search.clear(); });
}

bool AppState::is_unlocked() const {
    std::lock_guard guard(key_mutex_);
    return data_key_.has_value();
}

Result<DataKey> AppState::require_unlocked() const {
    std::lock_guard guard(key_mutex_);
    if (!data_key_) return std::unexpected(AppError::app_locked());
    return *data_key_;
}

void AppState::set_data_key(const DataKey& key) {
    std::lock_guard guard(key_mutex_);
    data_key_ = key;
    // A row left from an earlier unlock would have vault_unchanged() judge this key by the wrong
    // row.
    unlocked_row_.reset();
}

void AppState::set_data_key(const DataKey& key, const MasterKeyRow& row) {
    std::lock_guard guard(key_mutex_);
    data_key_ = key;
    unlocked_row_ = row;
}

bool AppState::vault_unchanged() {
    std::optional<MasterKeyRow> expected;
    {
        std::lock_guard guard(key_mutex_);
        expected = unlocked_row_;
    }
    if (!expected) return true;
    // The store's lock is taken only after the key's is released.
    auto row = db.get_master_key();
    const bool same = row && row->salt == expected->salt && row->verifier == expected->verifier &&
                      row->encrypted_data_key == expected->encrypted_data_key && db.same_file();
    // The store may be gone or replaced with it: the next unlock opens it afresh.
    if (!same) db.close();
    return same;
}

}  // namespace kinloom
