#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app_state.hpp"
#include "bridge.hpp"

namespace kinloom::testing {

// The data key the test stores are encrypted with.
std::array<std::uint8_t, 32> test_key();
// Gives a raw connection to a test store its key (the first statement).
void apply_test_key(sqlite3* conn);

// A fresh directory under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A new store in its own directory, with the vault unlocked by a fixed key
// (the record commands only need the lock state, not a password).
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;

    Database& db() { return state->db; }
    void unlock_directly();

    // Runs a command and returns the reply; args given as JSON text.
    Reply call(std::string_view name, std::string_view args = "{}");
    // Runs a command that must succeed and returns the decoded value.
    nlohmann::json ok(std::string_view name, std::string_view args = "{}");
    // Runs a command that must fail and returns the error text.
    std::string err(std::string_view name, std::string_view args = "{}");

    // Executes raw SQL on the store ("by other means").
    void exec(const std::string& sql);
    std::int64_t count(const std::string& table);

    TempDir dir;
    std::unique_ptr<AppState> state;
};

}  // namespace kinloom::testing
