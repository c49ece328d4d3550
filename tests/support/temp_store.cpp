/*
 * Gives each store test an encrypted database in a directory of its own and short ways to run
 * commands and raw SQL on it. SetUp opens the store with the fixed key; a test that needs the data
 * key set in the state calls unlock_directly afterwards. Commands go through call, on which ok and
 * err build their checks, while exec and count bypass the commands and use the connection
 * directly.
 */
#include "support/temp_store.hpp"

#include <unistd.h>

#include <atomic>
#include <random>

#include "db/store_cipher.hpp"

namespace kinloom::testing {

TempDir::TempDir() {
    // The counter separates directories within one process, the process id separates parallel test
    // programs, and the random number covers a process id that is used again.
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("kinloom-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The overload taking an error code does not throw on a file system error, which matters
    // because an exception leaving a destructor ends the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::array<std::uint8_t, 32> test_key() {
    std::array<std::uint8_t, 32> key{};
    key.fill(7);
    return key;
}

void apply_test_key(sqlite3* conn) {
    const auto key = test_key();
    // ASSERT_TRUE leaves only this function, so the caller carries on after a failure.
    ASSERT_TRUE(db::apply_key(conn, key));
}

void StoreTest::SetUp() {
    // The store opened as an unlock opens it, with the fixed key.
    const auto key = test_key();
    // A failed open ends SetUp with a fatal failure, and GoogleTest then skips the test body, so
    // no test sees a null state.
    auto opened = Database::open(dir.file("kinloom.db"), key);
    ASSERT_TRUE(opened.has_value()) << opened.error().diagnostic();
    state = std::make_unique<AppState>(std::move(*opened));
}

void StoreTest::unlock_directly() { state->set_data_key(DataKey(test_key())); }

Reply StoreTest::call(std::string_view name, std::string_view args) { return invoke(*state, name, args); }

nlohmann::json StoreTest::ok(std::string_view name, std::string_view args) {
    Reply reply = call(name, args);
    EXPECT_TRUE(reply.ok) << name << " " << args << " -> " << reply.json;
    // The check above is not fatal, so a failed command's reply is parsed and returned as well.
    return nlohmann::json::parse(reply.json);
}

std::string StoreTest::err(std::string_view name, std::string_view args) {
    Reply reply = call(name, args);
    EXPECT_FALSE(reply.ok) << name << " " << args << " -> " << reply.json;
    auto value = nlohmann::json::parse(reply.json);
    // An error that is a JSON string is returned without its quotes; any other shape comes back as
    // the raw JSON text.
    return value.is_string() ? value.get<std::string>() : reply.json;
}

void StoreTest::exec(const std::string& sql) {
    db().with_connection([&](sqlite3* conn) {
        char* msg = nullptr;
        int rc = sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &msg);
        // SQLite sets msg only on failure, and sqlite3_free accepts the null left by a success.
        EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (msg ? msg : "");
        sqlite3_free(msg);
    });
}

std::int64_t StoreTest::count(const std::string& table) {
    return db().with_connection([&](sqlite3* conn) {
        sqlite3_stmt* stmt = nullptr;
        // A table name cannot be a bound parameter, so it is joined into the text.
        std::string sql = "SELECT COUNT(*) FROM " + table;
        sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt, nullptr);
        sqlite3_step(stmt);
        std::int64_t n = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    });
}

}  // namespace kinloom::testing
