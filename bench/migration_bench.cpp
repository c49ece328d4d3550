// The pairs' index built by its migration on a notebook of the previous
// schema, beside the floor of the trigram index built over the same rows, in
// the same key order, in one bare transaction: real time and the store's growth.
//
//   migration_bench STORE
// prints "pairs_migration real <s> floor <s> growth <MB> floor <MB>".

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "db/pair_tokenizer.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void fail(const std::string& what) {
    std::fprintf(stderr, "migration_bench: %s\n", what.c_str());
    std::exit(1);
}

void exec(sqlite3* conn, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        fail(sql.substr(0, 60) + ": " + (error ? error : "?"));
}

// The version before the pairs' index.
int pairs_step() {
    for (const auto& step : kinloom::db::migrations())
        if (std::string_view(step.sql).find("interactions_pairs") != std::string_view::npos) return step.version;
    fail("no pairs step");
    return 0;
}

// A copy of `store` as the previous schema left it, compacted; its size.
std::uintmax_t previous_copy(const std::string& store, const std::string& copy, int step) {
    fs::remove(copy);
    fs::copy_file(store, copy);
    sqlite3* conn = nullptr;
    if (sqlite3_open(copy.c_str(), &conn) != SQLITE_OK) fail("open " + copy);
    kinloom::db::add_pair_tokenizer(conn);
    exec(conn,
         "DROP TRIGGER interactions_pairs_insert; DROP TRIGGER interactions_pairs_delete; "
         "DROP TRIGGER interactions_pairs_update; DROP TABLE interactions_pairs; PRAGMA user_version = " +
             std::to_string(step - 1) + "; PRAGMA journal_mode = DELETE; VACUUM;");
    sqlite3_close(conn);
    return fs::file_size(copy);
}

// The contents' key, as the migrations write it.
constexpr std::string_view kDayKey =
    "CASE WHEN date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' AND rowid BETWEEN 1 AND 34359738367 "
    "THEN (CAST(substr(date, 1, 4) || substr(date, 6, 2) || substr(date, 9, 2) AS INTEGER) + 1) * 34359738368 "
    "+ rowid ELSE -rowid END";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) fail("usage: migration_bench STORE");
    const std::string store = argv[1];
    const std::string copy = store + ".migration";
    const int step = pairs_step();

    const std::uintmax_t before = previous_copy(store, copy, step);
    const auto started = Clock::now();
    {
        auto opened = kinloom::Database::open(copy);  // runs the step
        if (!opened) fail(opened.error().diagnostic());
    }
    const double migration = seconds_since(started);
    const std::uintmax_t after = fs::file_size(copy);

    const std::uintmax_t floor_before = previous_copy(store, copy, step);
    sqlite3* conn = nullptr;
    if (sqlite3_open(copy.c_str(), &conn) != SQLITE_OK) fail("open " + copy);
    const auto floor_started = Clock::now();
    exec(conn,
         "BEGIN; CREATE VIRTUAL TABLE floor_fts USING fts5(content, content='', tokenize='trigram'); "
         "INSERT INTO floor_fts(rowid, content) SELECT " +
             std::string(kDayKey) + " AS key, content FROM interactions ORDER BY key; COMMIT;");
    const double floor = seconds_since(floor_started);
    sqlite3_close(conn);
    const std::uintmax_t floor_after = fs::file_size(copy);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(copy + suffix);

    const double mb = 1024.0 * 1024.0;
    std::printf("pairs_migration real %.3f floor %.3f growth %.1f floor %.1f\n", migration, floor,
                static_cast<double>(after - before) / mb, static_cast<double>(floor_after - floor_before) / mb);
    return 0;
}
