// import_records beside its floor: 10,000 contacts, 20,000 relations and
// 100,000 interactions, in the shape Kinloom's own export gives them, into a
// fresh store. The command is timed from the request's text through the
// bridge to the commit; the floor runs the same INSERTs with the same values
// through raw statements in one bare transaction. Real time: the commit
// waits for the disk. Opening each fresh store is left out of both.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "bridge.hpp"
#include "db/migrations.hpp"

namespace {

namespace fs = std::filesystem;

// Marked noreturn because callers go straight on to use the value they have just checked, as
// FreshStore does with its database.
[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "import_bench: %s\n", why.c_str());
    std::exit(1);
}

// The reply that BM_import_records expects spells out these three counts, so a change here needs
// the same change there.
constexpr int kContacts = 10'000;
constexpr int kRelations = 20'000;
constexpr int kInteractions = 100'000;

// kind is the first digit of the fourth group. The callers pass 8, 9 and a, all valid there, which
// keeps the three tables' ids apart: id_of('9', 42) ends in -9000-000000000042.
std::string id_of(char kind, int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "00000000-0000-4000-%c000-%012d", kind, n);
    return buf;
}

// Days stop at 28, so every month is valid. stamp(100) is 2025-05-17T04:40:00.000000+00:00, and
// the sequence repeats after 840 values.
std::string stamp(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "2025-%02d-%02dT%02d:%02d:00.000000+00:00", n % 12 + 1, n % 28 + 1, n % 24, n % 60);
    return buf;
}

// The batch as the document sends it, and the same values as rows.
struct Batch {
    // Values stand in the order of the INSERT parameters in floor_import_into and of the key
    // arrays in batch(). The three orders must change together.
    std::vector<std::vector<std::string>> contacts, relations, interactions;
    std::string request;
};

// Built once, on the first call, and kept until the program ends. The benchmarks call it before
// their loops so that building is not timed, and insert_rows relies on the strings staying in
// place.
const Batch& batch() {
    static const Batch b = [] {
        Batch out;
        const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵"};
        const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋"};
        const char* colors[] = {"#007aff", "#34c759", "#ff9500", "#ff3b30"};
        nlohmann::json data = {{"contacts", nlohmann::json::array()},
                               {"relations", nlohmann::json::array()},
                               {"interactions", nlohmann::json::array()}};
        for (int i = 0; i < kContacts; ++i) {
            // Contact 123 takes surname 3, then given names 3 and 2: 刘敏娜. The names repeat every
            // 200 contacts, so each one occurs 50 times.
            std::string name = std::string(surnames[i % 8]) + given[i % 10] + given[(i / 10) % 10];
            char phone[20];
            std::snprintf(phone, sizeof phone, "138 %04d %04d", i / 10000, i % 10000);
            // Two contacts in three carry tags and one in five has a two-line note; the others get
            // empty strings.
            out.contacts.push_back({id_of('8', i), name, phone, "p" + std::to_string(i) + "@example.com", "腾讯",
                                    "工程师", i % 3 ? "朋友, 同事" : "", i % 5 ? "" : "第一行\n第二行", colors[i % 4],
                                    stamp(i), stamp(i + 1)});
        }
        // The target (i * 7 + 1) % 10,000 never equals the source i % 10,000, so no contact is
        // related to itself. Relations i and i + 10,000 join the same pair, and differ in their id
        // and time.
        for (int i = 0; i < kRelations; ++i)
            out.relations.push_back({id_of('9', i), id_of('8', i % kContacts), id_of('8', (i * 7 + 1) % kContacts),
                                     i % 2 ? "同事" : "朋友", i % 4 ? "" : "大学室友", "", stamp(i)});
        // The modulo spreads the rows evenly, ten to a contact. The date is the first ten
        // characters of the creation stamp.
        for (int i = 0; i < kInteractions; ++i)
            out.interactions.push_back({id_of('a', i), id_of('8', i % kContacts), i % 3 ? "电话" : "见面",
                                        "一起吃了午饭，聊到新工作", stamp(i).substr(0, 10), stamp(i)});
        const char* contact_keys[] = {"id",   "name",  "phone",        "email",      "company",   "position",
                                      "tags", "notes", "avatar_color", "created_at", "updated_at"};
        const char* relation_keys[] = {"id",    "from_contact_id", "to_contact_id", "relation_type",
                                       "label", "notes",           "created_at"};
        const char* interaction_keys[] = {"id", "contact_id", "interaction_type", "content", "date", "created_at"};
        // Pairs the k-th value of a row with the k-th key, so a row must not be longer than its
        // key array. Every value goes in as a JSON string.
        auto fill = [](nlohmann::json& list, const auto& rows, const auto& keys) {
            for (const auto& row : rows) {
                nlohmann::json item = nlohmann::json::object();
                for (std::size_t k = 0; k < row.size(); ++k) item[keys[k]] = row[k];
                list.push_back(std::move(item));
            }
        };
        fill(data["contacts"], out.contacts, contact_keys);
        fill(data["relations"], out.relations, relation_keys);
        fill(data["interactions"], out.interactions, interaction_keys);
        // Serialized once here, so the timed command starts from finished text and includes
        // parsing it, but not producing it.
        out.request = nlohmann::json{{"data", data}, {"dry_run", false}}.dump();
        return out;
    }();
    return b;
}

// A fresh, empty store, unlocked.
struct FreshStore {
    fs::path dir;
    std::unique_ptr<kinloom::AppState> state;
    FreshStore() {
        // The process id and this counter give every store its own directory, even when several
        // are made in one run. remove_all below clears whatever an earlier process with the same
        // id left there.
        static int serial = 0;
        dir = fs::temp_directory_path() /
              ("kinloom-import-bench-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::array<std::uint8_t, 32> key{};
        auto db = kinloom::Database::open((dir / "kinloom.db").string(), key);
        if (!db) die("open failed: " + db.error().diagnostic());
        state = std::make_unique<kinloom::AppState>(std::move(*db));
        state->set_data_key(kinloom::DataKey(key));
    }
    // The state owns the open database, so it is released before its directory is deleted.
    ~FreshStore() {
        state.reset();
        fs::remove_all(dir);
    }
};

void insert_rows(sqlite3* conn, const char* sql, const std::vector<std::vector<std::string>>& rows) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr) != SQLITE_OK) die(sqlite3_errmsg(conn));
    for (const auto& row : rows) {
        // A statement that has been stepped must be reset before it can be bound again. On the
        // first row this does nothing.
        sqlite3_reset(stmt);
        // Parameters count from 1, hence k + 1. SQLITE_STATIC spares a copy of each value, which
        // is allowed because the rows live in the static batch and outlast the statement.
        for (std::size_t k = 0; k < row.size(); ++k)
            sqlite3_bind_text(stmt, static_cast<int>(k + 1), row[k].data(), static_cast<int>(row[k].size()),
                              SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE) die(sqlite3_errmsg(conn));
    }
    sqlite3_finalize(stmt);
}

void floor_import_into(sqlite3* conn) {
    const Batch& b = batch();
    {
        // Takes the write lock at the start instead of at the first INSERT. Contacts are inserted
        // first because the other two tables hold their ids, the order that enforced foreign keys
        // ask for.
        sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        insert_rows(conn,
                    "INSERT INTO contacts (id, name, phone, email, company, position, tags, notes, avatar_color, "
                    "created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)",
                    b.contacts);
        insert_rows(conn,
                    "INSERT INTO relations (id, from_contact_id, to_contact_id, relation_type, label, notes, "
                    "created_at) VALUES (?1,?2,?3,?4,?5,?6,?7)",
                    b.relations);
        insert_rows(conn,
                    "INSERT INTO interactions (id, contact_id, interaction_type, content, date, created_at) "
                    "VALUES (?1,?2,?3,?4,?5,?6)",
                    b.interactions);
        // The COMMIT is checked because it decides whether the rows were kept, and its wait
        // belongs to the measured time.
        if (sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) die(sqlite3_errmsg(conn));
    }
}

void floor_import(kinloom::AppState& state) {
    // Borrows the store's own connection, so the floor runs with the same encryption and settings
    // as the command it is compared with.
    state.db.with_connection([](sqlite3* conn) { floor_import_into(conn); });
}

// The floor again on a plain store set up as the encrypted one is: the
// encryption's own cost (the at-rest figure).
struct FreshPlainStore {
    fs::path dir;
    sqlite3* conn = nullptr;
    FreshPlainStore() {
        static int serial = 0;
        dir = fs::temp_directory_path() /
              ("kinloom-import-bench-plain-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (sqlite3_open((dir / "kinloom.db").c_str(), &conn) != SQLITE_OK) die("cannot open a plain store");
        // A negative cache size is in KiB, so this is 64 MiB. Cache size and foreign keys hold for
        // one connection only, so they are set on the one that does the inserts.
        sqlite3_exec(conn,
                     "PRAGMA cache_size = -65536; PRAGMA secure_delete=ON; PRAGMA journal_mode=WAL; "
                     "PRAGMA foreign_keys=ON;",
                     nullptr, nullptr, nullptr);
        if (!kinloom::db::migrate(conn)) die("schema failed");
    }
    ~FreshPlainStore() {
        // The connection closes first, so no database file is open when the directory goes.
        sqlite3_close(conn);
        fs::remove_all(dir);
    }
};

void BM_import_records(benchmark::State& st) {
    // Taken before the loop, so the first call's work of building the batch stays outside the
    // timing.
    const std::string& request = batch().request;
    for (auto _ : st) {
        st.PauseTiming();
        auto store = std::make_unique<FreshStore>();
        st.ResumeTiming();
        kinloom::Reply reply = kinloom::invoke(*store->state, "import_records", std::string_view(request));
        st.PauseTiming();
        // Compares the whole text, so key order and spacing count as well as the numbers. An
        // import that skipped rows would stop the benchmark instead of looking fast.
        if (!reply.ok || reply.json != R"({"contacts":10000,"relations":20000,"interactions":100000,"skipped":0})")
            die("import_records: " + reply.json);
        // Destroyed while the clock is paused, so closing the store and deleting its files are not
        // counted.
        store.reset();
        st.ResumeTiming();
    }
}

void BM_import_records_floor(benchmark::State& st) {
    // Called only to build the batch now; otherwise the first timed import would pay for it.
    batch();
    for (auto _ : st) {
        st.PauseTiming();
        auto store = std::make_unique<FreshStore>();
        st.ResumeTiming();
        floor_import(*store->state);
        st.PauseTiming();
        store.reset();
        st.ResumeTiming();
    }
}

void BM_import_records_floor_plain(benchmark::State& st) {
    batch();
    for (auto _ : st) {
        st.PauseTiming();
        auto store = std::make_unique<FreshPlainStore>();
        st.ResumeTiming();
        // Runs the same inserts as the encrypted floor, so the difference between the two results
        // comes from the store beneath them.
        floor_import_into(store->conn);
        st.PauseTiming();
        store.reset();
        st.ResumeTiming();
    }
}

// One iteration is one full import into an empty store. Wall time is reported because processor
// time would leave out the wait for the disk.
BENCHMARK(BM_import_records)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_import_records_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_import_records_floor_plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
