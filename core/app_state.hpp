#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

#include "db/database.hpp"
#include "error.hpp"

namespace kinloom {

// A 32-byte key whose bytes are wiped when it is destroyed or replaced.
class DataKey {
public:
    static constexpr std::size_t kSize = 32;
    DataKey() = default;
    explicit DataKey(const std::uint8_t (&bytes)[kSize]);
    explicit DataKey(const std::array<std::uint8_t, kSize>& bytes);
    DataKey(const DataKey& other) = default;
    DataKey& operator=(const DataKey& other) = default;
    ~DataKey();

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return kSize; }
    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }

    friend bool operator==(const DataKey&, const DataKey&) = default;

private:
    std::array<std::uint8_t, kSize> bytes_{};
};

// The only state kept between commands: the store and the lock state.
// The two locks are never held together.
class AppState {
public:
    explicit AppState(Database database) : db(std::move(database)) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Database db;

    // Lock state. Absent key means locked.
    void lock();
    bool is_unlocked() const;
    Result<DataKey> require_unlocked() const;
    void set_data_key(const DataKey& key);
    // Unlocked against `row`: while unlocked, the store must still hold it.
    void set_data_key(const DataKey& key, const MasterKeyRow& row);

    // False when the vault row this state unlocked against is gone or
    // replaced (another copy of the program wiped the notebook or set a new
    // password); true otherwise, and when unlocked without a row.
    bool vault_unchanged();

private:
    mutable std::mutex key_mutex_;
    std::optional<DataKey> data_key_;
    std::optional<MasterKeyRow> unlocked_row_;
};

}  // namespace kinloom
