#include "vault/secret.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "app_state.hpp"

namespace kinloom {
namespace {

// Builds a T full of key bytes in storage the test owns, destroys it, and
// gives back what the storage then holds.
template <class T>
std::array<std::uint8_t, sizeof(T)> bytes_left_after_destruction() {
    alignas(T) std::array<std::uint8_t, sizeof(T)> storage{};
    T* key = new (storage.data()) T();
    std::fill(key->data(), key->data() + key->size(), std::uint8_t{0xA5});
    EXPECT_NE(std::count(storage.begin(), storage.end(), 0xA5), 0);
    key->~T();
    // Read as the raw storage it now is, past the compiler's view of the
    // object's lifetime.
    const volatile std::uint8_t* raw = storage.data();
    std::array<std::uint8_t, sizeof(T)> left{};
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = raw[i];
    return left;
}

TEST(KeyMemory, NoKeyByteSurvivesTheDestructionOfAKey) {
    for (auto left : bytes_left_after_destruction<DataKey>()) EXPECT_EQ(left, 0);
    for (auto left : bytes_left_after_destruction<vault::SecretBytes<16>>()) EXPECT_EQ(left, 0);
}

TEST(KeyMemory, LockingDropsTheKeyAndReplacingOverwritesIt) {
    auto db = Database::open(":memory:");
    ASSERT_TRUE(db);
    AppState state(std::move(*db));
    std::array<std::uint8_t, 32> first{}, second{};
    first.fill(1);
    second.fill(2);
    state.set_data_key(DataKey(first));
    state.set_data_key(DataKey(second));
    ASSERT_TRUE(state.require_unlocked());
    EXPECT_EQ(state.require_unlocked()->bytes(), second);
    state.lock();
    EXPECT_FALSE(state.is_unlocked());
    EXPECT_EQ(state.require_unlocked().error(), AppError::app_locked());
}

}  // namespace
}  // namespace kinloom
