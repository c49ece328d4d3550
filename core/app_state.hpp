#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "db/contact_search.hpp"
#include "db/database.hpp"
#include "error.hpp"
#include "host_services.hpp"
#include "vault/secret.hpp"

namespace kinloom {

// The 32-byte data key, wiped when it is destroyed or replaced.
using DataKey = vault::SecretBytes<32>;

// What the core keeps between commands: the store, the lock state, the
// caches of the commands that need one, and the window's host when there
// is one. The two locks are never held together.
class AppState {
public:
    explicit AppState(Database database) : db(std::move(database)) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Database db;
    // search_all's contacts between keystrokes; emptied when the notebook locks.
    db::ContactSearchList contact_search;
    // How many unreadable records the user was last told of (take_read_notice).
    std::int64_t told_unreadable_records = 0;
    // Set when this session's unlock encrypted a store from before
    // encryption; take_read_notice tells it once.
    bool store_encrypted_notice = false;
    // The window's file work for its own commands; none in the headless runner.
    HostServices* host = nullptr;

    // Lock state. Absent key means locked.
    void lock();
    bool is_unlocked() const;
    Result<DataKey> require_unlocked() const;
    void set_data_key(const DataKey& key);
    // Unlocked against `row`: while unlocked, the store must still hold it.
    void set_data_key(const DataKey& key, const MasterKeyRow& row);

    // False when the vault row this state unlocked against is gone or
    // replaced, or the store file itself was replaced (another copy of the
    // program wiped the notebook, set a new password or restored a backup);
    // the store is then closed, to be opened afresh by the next unlock. True
    // otherwise, and when unlocked without a row.
    bool vault_unchanged();

private:
    mutable std::mutex key_mutex_;
    std::optional<DataKey> data_key_;
    std::optional<MasterKeyRow> unlocked_row_;
};

}  // namespace kinloom
