// The command bridge over arbitrary names and argument texts, on a real store.
//
// Input: one flags byte, then one request per line: the command name, a space,
// and the arguments text (no space: empty arguments). Flags: bit 0 starts the
// request unlocked, bit 1 starts it without a master password, bit 2 with a
// hostile one (a verifier asking for 4 GiB and 1000 passes), bit 3 with
// rows other tools wrote whose values are not text (invalid UTF-8, NULL,
// blobs), which every read must answer around. In the
// arguments, "@0" to "@9" stand for the id of the latest to tenth-latest record
// created by this input, so relations, interactions and deletes can hit real
// rows. The store is wiped before every input, so each input replays alike.
//
// Every request must get a reply: success with JSON, or an error JSON string;
// a failed request must leave the counts of rows alone; a gated command never
// succeeds while locked; a created record holds its texts as sent and reads
// back from its list byte for byte.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app_state.hpp"
#include "bridge.hpp"

namespace {

using kinloom::AppState;
using nlohmann::json;

constexpr std::size_t kMaxRequests = 16;
constexpr std::size_t kRecentIds = 10;

// A verifier no password matches, with the cheapest parameters Argon2 takes,
// so unlock runs its whole check without spending a run's time on hashing.
constexpr std::string_view kCheapVerifier =
    "$argon2id$v=19$m=8,t=1,p=1$c29tZXNhbHRzb21lc2FsdA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
// Minutes of hashing at 4 GiB if it were ever run: unlock must refuse it at once.
constexpr std::string_view kHostileVerifier =
    "$argon2id$v=19$m=4194304,t=1000,p=1$c29tZXNhbHRzb21lc2FsdA$AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
constexpr std::string_view kSalt = "c29tZXNhbHRzb21lc2FsdA==";
constexpr std::string_view kWrappedKey =
    "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZH";

bool is_gated(std::string_view name) {
    for (const auto& row : kinloom::command_table())
        if (row.name == name) return row.gate == kinloom::Gate::Unlocked;
    return false;
}

void fail(std::string_view what, std::string_view name, std::string_view args, std::string_view reply) {
    std::fprintf(stderr, "bridge fuzz: %.*s\n  command: %.*s\n  args: %.*s\n  reply: %.*s\n",
                 static_cast<int>(what.size()), what.data(), static_cast<int>(name.size()), name.data(),
                 static_cast<int>(args.size()), args.data(), static_cast<int>(reply.size()), reply.data());
    std::abort();
}

bool valid_utf8(std::string_view s) {
    try {
        (void)json(std::string(s)).dump();  // strict: throws on malformed UTF-8
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

struct Store {
    std::filesystem::path dir;
    std::unique_ptr<AppState> state;

    Store() {
        // tmpfs when there is one: every write commits, and a disk's syncs
        // would set the pace of the whole run.
        std::filesystem::path base = "/dev/shm";
        std::error_code ec;
        if (!std::filesystem::is_directory(base, ec) || access(base.c_str(), W_OK) != 0)
            base = std::filesystem::temp_directory_path();
        // A run that crashed never removed its store: clear those of dead runs.
        constexpr std::string_view kPrefix = "kinloom-fuzz-bridge-";
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(kPrefix) && kill(std::atoi(name.c_str() + kPrefix.size()), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
        dir = base / (std::string(kPrefix) + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        auto db = kinloom::Database::open((dir / "kinloom.db").string());
        if (!db) {
            std::fprintf(stderr, "bridge fuzz: cannot open the store: %s\n", db.error().diagnostic().c_str());
            std::abort();
        }
        state = std::make_unique<AppState>(std::move(*db));
    }

    ~Store() {
        state.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Row counts of every table, as one text.
    std::string counts() {
        return state->db.with_connection([](sqlite3* conn) {
            std::string out;
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(conn,
                               "SELECT (SELECT COUNT(*) FROM contacts), (SELECT COUNT(*) FROM relations), "
                               "(SELECT COUNT(*) FROM interactions), (SELECT COUNT(*) FROM settings), "
                               "(SELECT COUNT(*) FROM master_key)",
                               -1, &stmt, nullptr);
            if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
                for (int i = 0; i < 5; ++i) out += std::to_string(sqlite3_column_int64(stmt, i)) + ",";
            sqlite3_finalize(stmt);
            return out;
        });
    }

    void reset(bool unlocked, bool with_master_key, bool hostile, bool damaged_rows) {
        // A new, empty store each time, keyed as the unlock below expects.
        std::array<std::uint8_t, 32> fresh_key{};
        fresh_key.fill(7);
        if (!state->db.destroy() || !state->db.open_keyed(fresh_key)) std::abort();
        if (damaged_rows) {
            state->db.with_connection([](sqlite3* conn) {
                const char* sql =
                    "INSERT INTO contacts VALUES ('d1', CAST(x'e5bcff' AS TEXT), NULL, x'ff00', '', '', "
                    "CAST(x'c328' AS TEXT), NULL, '#007aff', 't', 't');"
                    "INSERT INTO relations VALUES ('dr', 'd1', 'd1', x'fe', NULL, '', 't');"
                    "INSERT INTO interactions VALUES ('di', 'd1', NULL, CAST(x'eda080' AS TEXT), 'd', 't');";
                if (sqlite3_exec(conn, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
            });
        }
        if (with_master_key &&
            !state->db.save_master_key(kSalt, hostile ? kHostileVerifier : kCheapVerifier, kWrappedKey))
            std::abort();
        if (unlocked) {
            std::array<std::uint8_t, 32> key{};
            key.fill(7);
            state->set_data_key(kinloom::DataKey(key));
        } else {
            state->lock();
        }
    }
};

Store& store() {
    static Store s;
    return s;
}

std::string with_ids(std::string_view args, const std::deque<std::string>& recent) {
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == '@' && i + 1 < args.size() && args[i + 1] >= '0' && args[i + 1] <= '9') {
            const std::size_t k = static_cast<std::size_t>(args[i + 1] - '0');
            if (k < recent.size()) {
                out += recent[k];
                ++i;
                continue;
            }
        }
        out += args[i];
    }
    return out;
}

// The success value's shape, where the command fixes it.
void check_success(AppState& state, std::string_view name, const std::string& args, const std::string& text,
                   const json& value) {
    const auto must = [&](bool ok, std::string_view what) {
        if (!ok) fail(what, name, args, text);
    };
    if (name == "check_has_master_password" || name == "is_unlocked") {
        must(value.is_boolean(), "not a boolean");
    } else if (name == "get_contacts" || name == "get_relations" || name == "get_interactions") {
        must(value.is_array(), "not an array");
    } else if (name == "get_dashboard" || name == "get_settings") {
        must(value.is_object(), "not an object");
    } else if (name == "export_data") {
        must(value.is_string(), "export is not a string");
        must(!json::parse(value.get<std::string>(), nullptr, false).is_discarded(), "export content is not JSON");
    } else if (name == "create_contact" || name == "create_relation" || name == "create_interaction") {
        must(value.is_object() && value.contains("id"), "not a record with an id");
        // Text is stored exactly as received; keys the request does not have (the
        // record's own id and times) are ignored.
        const json request = json::parse(args, nullptr, false);
        for (const auto& [key, field] : request.at("req").items()) {
            if (key == "id" || key == "created_at" || key == "updated_at") continue;
            if (field.is_string() && value.contains(key)) must(value[key] == field, "text not stored as received");
        }
        // The list streams rows through its own encoder: the new record must
        // read back byte for byte.
        const std::string_view list = name == "create_contact"    ? "get_contacts"
                                      : name == "create_relation" ? "get_relations"
                                                                  : "get_interactions";
        const kinloom::Reply listed = kinloom::invoke(state, list, std::string_view("{}"));
        must(listed.ok && listed.json.find(text) != std::string::npos, "created record does not read back alike");
    } else if (name == "setup_master_password" || name == "unlock" || name == "lock" || name == "update_contact" ||
               name == "delete_contact" || name == "delete_relation" || name == "delete_interaction" ||
               name == "save_settings" || name == "wipe_all_data" || name == "update_relation" ||
               name == "update_interaction" || name == "start_over" || name == "set_preference") {
        // The commands whose reply is null; the newer ones answer shapes of their own.
        must(value.is_null(), "not null");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return -1;
    Store& s = store();
    bool unlocked = data[0] & 1;
    s.reset(unlocked, !(data[0] & 2), data[0] & 4, data[0] & 8);

    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::deque<std::string> recent;
    for (std::size_t n = 0; n < kMaxRequests && !rest.empty(); ++n) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);

        const std::size_t space = line.find(' ');
        const std::string_view name = line.substr(0, space);
        const std::string args =
            space == std::string_view::npos ? std::string{} : with_ids(line.substr(space + 1), recent);

        // Setting up a password runs Argon2 twice at full cost unless it is
        // refused at once: let only the refusals through.
        if (name == "setup_master_password" && (unlocked || !s.state->db.has_master_key().value_or(false))) continue;

        const std::string before = s.counts();
        const kinloom::Reply reply = kinloom::invoke(*s.state, name, std::string_view(args));
        const std::string& text = reply.json;
        if (text.empty()) fail("empty reply", name, args, text);

        if (!reply.ok) {
            // The name is echoed as received; only well-formed text can come back as a JSON string.
            if (valid_utf8(name)) {
                const json value = json::parse(text, nullptr, false);
                if (!value.is_string() || value.get<std::string>().empty())
                    fail("error is not a text", name, args, text);
            } else if (!text.starts_with("\"Command ") || !text.ends_with(" not found\"")) {
                fail("unexpected error for a malformed name", name, args, text);
            }
            if (s.counts() != before) fail("a failed request changed the store", name, args, text);
            continue;
        }

        const json value = json::parse(text, nullptr, false);
        if (value.is_discarded()) fail("success is not JSON", name, args, text);
        if (!unlocked && is_gated(name)) fail("gated command succeeded while locked", name, args, text);
        if (name == "is_unlocked" && value != json(unlocked)) fail("lock state", name, args, text);
        if (name == "unlock" && (data[0] & 6) == 4) fail("a hostile verifier unlocked", name, args, text);
        check_success(*s.state, name, args, text, value);

        if (name == "lock" || name == "wipe_all_data" || name == "start_over") unlocked = false;  // a wipe locks first
        if (name == "unlock") unlocked = true;
        if (value.is_object() && value.contains("id") && value["id"].is_string()) {
            recent.push_front(value["id"].get<std::string>());
            if (recent.size() > kRecentIds) recent.pop_back();
        }
    }
    return 0;
}
