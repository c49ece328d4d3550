// Every command through the bridge, each beside its floor measured in the
// same run: the same SQL on the same connection, every column read and
// encoded by the minimal appender below. The notebook comes from
// generate_notebook; bench/run passes its path in KINLOOM_BENCH_STORE and
// this program works on a copy of it, so the writes never touch the cache.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_state.hpp"
#include "bridge.hpp"
#include "dates.hpp"
#include "db/contact_search.hpp"
#include "db/search.hpp"

namespace {

namespace fs = std::filesystem;

// Writes the reason to stderr and ends the process with status 1. A failed setup, a failed
// statement or a reply that differs from its floor thus stops the run instead of leaving a figure
// that means nothing. Being noreturn, it can stand in the middle of a function with no value to
// return after it.
[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "commands_bench: %s\n", why.c_str());
    std::exit(1);
}

// ---------------------------------------------------------------------------
// The notebook under test.

// The generated names' pinyin, as the window stores it at the first unlock,
// so search_all reads a full pinyin table as a user's notebook has.
const std::unordered_map<std::string_view, std::string_view>& syllables() {
    // Keys and values are views of string literals, which live as long as the program, so the
    // table copies no text. Each key is one whole character in UTF-8, matching the slices
    // fill_pinyin cuts, and has one reading, whatever the name around it.
    static const std::unordered_map<std::string_view, std::string_view> map = {
        {"王", "wang"},  {"李", "li"},   {"张", "zhang"}, {"刘", "liu"},   {"陈", "chen"}, {"杨", "yang"},
        {"黄", "huang"}, {"赵", "zhao"}, {"吴", "wu"},    {"周", "zhou"},  {"徐", "xu"},   {"孙", "sun"},
        {"马", "ma"},    {"朱", "zhu"},  {"胡", "hu"},    {"郭", "guo"},   {"何", "he"},   {"高", "gao"},
        {"林", "lin"},   {"罗", "luo"},  {"郑", "zheng"}, {"梁", "liang"}, {"谢", "xie"},  {"宋", "song"},
        {"唐", "tang"},  {"许", "xu"},   {"韩", "han"},   {"冯", "feng"},  {"邓", "deng"}, {"曹", "cao"},
        {"彭", "peng"},  {"曾", "zeng"}, {"肖", "xiao"},  {"田", "tian"},  {"董", "dong"}, {"袁", "yuan"},
        {"潘", "pan"},   {"于", "yu"},   {"蒋", "jiang"}, {"欧", "ou"},    {"阳", "yang"}, {"伟", "wei"},
        {"芳", "fang"},  {"娜", "na"},   {"敏", "min"},   {"静", "jing"},  {"丽", "li"},   {"强", "qiang"},
        {"磊", "lei"},   {"军", "jun"},  {"洋", "yang"},  {"勇", "yong"},  {"艳", "yan"},  {"杰", "jie"},
        {"娟", "juan"},  {"涛", "tao"},  {"明", "ming"},  {"超", "chao"},  {"秀", "xiu"},  {"霞", "xia"},
        {"平", "ping"},  {"刚", "gang"}, {"桂", "gui"},   {"英", "ying"},  {"华", "hua"},  {"玉", "yu"},
        {"兰", "lan"},   {"建", "jian"}, {"国", "guo"},   {"文", "wen"},   {"辉", "hui"},  {"力", "li"},
        {"婷", "ting"},  {"雪", "xue"},  {"琳", "lin"},   {"晨", "chen"},  {"宇", "yu"},   {"浩", "hao"},
        {"然", "ran"},   {"思", "si"},   {"雨", "yu"},    {"欣", "xin"},   {"怡", "yi"},   {"子", "zi"},
        {"涵", "han"},   {"博", "bo"},   {"轩", "xuan"},  {"梓", "zi"},    {"萱", "xuan"}};
    return map;
}

void fill_pinyin(sqlite3* conn) {
    // One transaction around the whole table, so that a notebook of thousands of names costs one
    // commit and not one for each row.
    sqlite3_exec(conn, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* names = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(conn, "SELECT id, name FROM contacts", -1, &names, nullptr);
    sqlite3_prepare_v2(conn, "INSERT OR REPLACE INTO contact_pinyin (contact_id, full, initials) VALUES (?1, ?2, ?3)",
                       -1, &insert, nullptr);
    while (sqlite3_step(names) == SQLITE_ROW) {
        const std::string name(reinterpret_cast<const char*>(sqlite3_column_text(names, 1)));
        std::string full, initials;
        for (std::size_t i = 0; i < name.size();) {
            const auto lead = static_cast<unsigned char>(name[i]);
            // The lead byte tells how many bytes the character takes: 王 is E7 8E 8B, and E7 lies
            // between E0 and F0, so three. This trusts the names to be well-formed UTF-8, since
            // the slice below is cut by this length without looking at the bytes after the lead.
            const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            const std::string_view ch(name.data() + i, len);
            i += len;
            // A known character adds its syllable after a space and its first letter to the
            // initials: 王伟 gives full "wang wei" and initials "ww". The space is left out at the
            // start, so full never begins with one on this branch.
            if (auto it = syllables().find(ch); it != syllables().end()) {
                if (!full.empty()) full += ' ';
                full += it->second;
                initials += it->second[0];
            } else if (len == 1) {
                const char c = static_cast<char>(std::tolower(lead));
                if (c == ' ') {
                    full += ' ';
                } else {
                    // In ASCII text only the first letter of a word counts as an initial: "Tom Li"
                    // gives full "tom li" and initials "tl". A letter straight after a syllable
                    // continues that word and adds no initial.
                    if (full.empty() || full.back() == ' ') initials += c;
                    full += c;
                }
            } else {
                // A longer character the table does not know is kept as it is in full, with no
                // space before it and no initial.
                full += ch;
            }
        }
        // The id belongs to the names statement and lasts only until its next step, and full and
        // initials die with this pass of the loop. SQLITE_TRANSIENT makes SQLite take its own copy
        // of each.
        sqlite3_bind_text(insert, 1, reinterpret_cast<const char*>(sqlite3_column_text(names, 0)), -1,
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, full.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, initials.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before it takes new values; without this
        // the bindings for the next contact would be refused.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(names);
    sqlite3_finalize(insert);
    sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
}

// KINLOOM_BENCH_AT_REST=1: each read pair becomes its floor on the encrypted
// store against the same floor on a plain copy of the same notebook, on a
// connection set up alike: the cost of the encryption alone.
bool at_rest() {
    // Read once and kept, so the mode cannot change between benchmarks. Only the presence of the
    // variable counts: setting it to 0 switches the mode on as well.
    static const bool on = std::getenv("KINLOOM_BENCH_AT_REST") != nullptr;
    return on;
}

// What the benchmarks share for the life of the process: the working copy opened as the program
// opens it, the plain twin (null unless at_rest()), the two contacts taken from the meta file, and
// the counter behind next_id.
struct Notebook {
    std::unique_ptr<kinloom::AppState> state;
    sqlite3* plain = nullptr;  // at rest only
    std::string typical_contact;
    std::string heavy_contact;
    int heavy_interactions = 0;
    int serial = 0;  // for ids of rows the write benchmarks make
};

// The first call copies, opens and fills the notebook; later calls return the same one. Benchmarks
// should therefore reach it before their timed loop, which the read pairs do by running their
// check first.
Notebook& notebook() {
    static Notebook nb = [] {
        const char* source = std::getenv("KINLOOM_BENCH_STORE");
        if (!source) die("set KINLOOM_BENCH_STORE to a store made by generate_notebook");
        Notebook n;
        // With exceptions off, a missing file and one that is not JSON both come back as a
        // discarded value, so the one test below covers the two cases.
        auto meta = nlohmann::json::parse(std::ifstream(std::string(source) + ".meta.json"), nullptr, false);
        if (meta.is_discarded()) die("no meta file beside the store");
        n.typical_contact = meta["typical_contact"];
        n.heavy_contact = meta["heavy_contact"];
        n.heavy_interactions = meta["heavy_interactions"];

        // A folder of its own: the store is encrypted on opening, and its key file goes beside it.
        fs::path folder = fs::path(source).string() + ".work";
        // Clears what an earlier run left. copy_file refuses to write over an existing file, and
        // rows added by the last run's write benchmarks would otherwise still be there.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path work = folder / "kinloom.db";
        fs::copy_file(source, work);
        std::array<std::uint8_t, 32> key{};
        auto db = kinloom::Database::open(work.string(), key);
        if (!db) die("open failed: " + db.error().diagnostic());
        n.state = std::make_unique<kinloom::AppState>(std::move(*db));
        // The state gets the same key the store was opened with.
        n.state->set_data_key(kinloom::DataKey(key));
        // Must come before the first search, so that search_all finds the pinyin rows in place. It
        // writes to the working copy only; the store at source stays as generated.
        n.state->db.with_connection([](sqlite3* conn) { fill_pinyin(conn); });
        if (at_rest()) {
            // The same notebook in a plain file, on a connection set up as the store's is;
            // made by VACUUM INTO as the encrypted copy is, so both are laid out alike.
            const fs::path plain = folder / "plain.db";
            // The source is opened read-only: it is the cached notebook that later runs copy
            // again.
            sqlite3* from = nullptr;
            sqlite3_open_v2(source, &from, SQLITE_OPEN_READONLY, nullptr);
            const std::string vacuum = "VACUUM INTO '" + plain.string() + "'";
            if (sqlite3_exec(from, vacuum.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                die("cannot copy the notebook");
            sqlite3_close(from);
            if (sqlite3_open_v2(plain.c_str(), &n.plain, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
                die("cannot open the plain copy");
            // A negative cache_size is in KiB, so -65536 gives this connection 64 MiB of page
            // cache. These settings must follow those of the store's own connection, or the
            // comparison would measure the settings along with the encryption.
            sqlite3_exec(n.plain,
                         "PRAGMA cache_size = -65536; PRAGMA secure_delete=ON; PRAGMA journal_mode=WAL; "
                         "PRAGMA foreign_keys=ON;",
                         nullptr, nullptr, nullptr);
            // The plain file was made from the source, which has not been through fill_pinyin
            // here, so it needs the same rows added. run_paired stops the run if the two copies
            // answer a read differently.
            fill_pinyin(n.plain);
        }
        return n;
    }();
    return nb;
}

kinloom::AppState& app() { return *notebook().state; }

// Which connection the floors read: the store's, or (at rest) the plain copy's.
bool floor_on_plain = false;

// Runs fn on the connection the floor is to read and returns its result. Both branches must give
// the same return type, since it is deduced from them. On the plain branch fn gets the raw handle
// directly, without going through with_connection.
template <class Fn>
auto floor_connection(Fn&& fn) {
    if (floor_on_plain) return fn(notebook().plain);
    return app().db.with_connection(std::forward<Fn>(fn));
}

// Sends one command through the bridge and returns its JSON. A command that fails ends the run, so
// an error reply, which is short and quick, is never timed as if it were a result.
std::string call(std::string_view name, std::string_view args = "{}") {
    kinloom::Reply reply = kinloom::invoke(app(), name, args);
    if (!reply.ok) die(std::string(name) + " failed: " + reply.json);
    // The explicit move matters: a member of a local is not moved on return by itself, and copying
    // a large reply here would be charged to the command.
    return std::move(reply.json);
}

// ---------------------------------------------------------------------------
// The floor: a minimal hand-written appender over raw statement columns.

// One table look-up per byte: no slower than any encoder the product could
// use, so the product's ratio shows its own overhead (type and UTF-8 checks,
// the bridge), not a difference in escaping loops.
constexpr std::array<bool, 256> kEscaped = [] {
    // Built at compile time. Marked are the bytes JSON does not allow bare in a string: controls
    // below 0x20, the quote and the backslash. Bytes from 0x80 up are not marked, so Chinese text
    // passes through as plain UTF-8.
    std::array<bool, 256> escaped{};
    for (int c = 0; c < 0x20; ++c) escaped[c] = true;
    escaped['"'] = escaped['\\'] = true;
    return escaped;
}();

void put_escape(std::string& out, unsigned char c) {
    switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        default: {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out.append(buf, 6);
        }
    }
}

// Copies stretches of ordinary bytes in one go and stops only at bytes that need an escape. For
// a"b it appends a, then the escaped quote, then b from the final append. The length is given, so
// a zero byte inside the text is escaped and does not end it.
void put_string(std::string& out, const char* s, std::size_t n) {
    out.push_back('"');
    const char* run = s;
    const char* end = s + n;
    for (const char* p = s; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!kEscaped[c]) continue;
        // Flush what came before the escaped byte, then restart the run just after it. An empty
        // run, as between two escapes in a row, appends nothing.
        out.append(run, static_cast<std::size_t>(p - run));
        put_escape(out, c);
        run = p + 1;
    }
    out.append(run, static_cast<std::size_t>(end - run));
    out.push_back('"');
}

// The text is asked for before its length on purpose: sqlite3_column_text may convert the value,
// and sqlite3_column_bytes then gives the length of that UTF-8 form. The result is quoted whatever
// the column's type, so counts are written with std::to_string elsewhere and not through here.
void put_column(std::string& out, sqlite3_stmt* stmt, int column) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    put_string(out, text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Holds one prepared statement and finalizes it when the scope ends, also when a loop over its
// rows is left early. SQL that does not prepare ends the run with SQLite's own message. To run it
// a second time, the caller resets stmt itself.
struct RawStatement {
    sqlite3_stmt* stmt = nullptr;
    RawStatement(sqlite3* conn, const char* sql) {
        if (sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr) != SQLITE_OK) die(sqlite3_errmsg(conn));
    }
    ~RawStatement() { sqlite3_finalize(stmt); }
    // Parameters count from 1, as in ?1. The text is copied, so a temporary such as next_id() may
    // be passed.
    void bind(int index, std::string_view text) {
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // True while there is a row to read, false once the statement has finished. Other results,
    // such as a busy database or a broken constraint, end the run, so callers of an INSERT can
    // ignore the return value.
    bool step() {
        int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) die(sqlite3_errmsg(sqlite3_db_handle(stmt)));
        return false;
    }
};

// Compact array of objects, keys in SELECT order.
void put_rows(std::string& out, RawStatement& s) {
    const int columns = sqlite3_column_count(s.stmt);
    std::vector<std::string> keys;
    // The punctuation is joined to the names once, before the rows: the first key becomes {"id":
    // and a later one ,"name":, so each value costs one append for its key. A result without rows
    // still gives [].
    for (int c = 0; c < columns; ++c)
        keys.push_back(std::string(c ? ",\"" : "{\"") + sqlite3_column_name(s.stmt, c) + "\":");
    out.push_back('[');
    bool first = true;
    while (s.step()) {
        if (!first) out.push_back(',');
        first = false;
        for (int c = 0; c < columns; ++c) {
            out += keys[c];
            put_column(out, s.stmt, c);
        }
        out.push_back('}');
    }
    out.push_back(']');
}

// One SELECT as a JSON array. A null bound means the statement has no parameter; otherwise the
// text goes to ?1. The statement is prepared anew on each call, so preparing is part of the
// floor's time.
std::string floor_list(const char* sql, const std::string* bound = nullptr) {
    return floor_connection([&](sqlite3* conn) {
        RawStatement s(conn, sql);
        if (bound) s.bind(1, *bound);
        std::string out;
        put_rows(out, s);
        return out;
    });
}

// The order of the columns is part of the contract: put_rows writes keys in SELECT order and
// check_same compares bytes, so moving a column here without the command doing the same stops the
// run.
constexpr const char* kContactsSql =
    "SELECT id, name, phone, email, company, position, tags, notes, avatar_color, created_at, updated_at "
    "FROM contacts ORDER BY name";
constexpr const char* kRelationsSql =
    "SELECT id, from_contact_id, to_contact_id, relation_type, label, notes, created_at FROM relations ORDER BY "
    "created_at DESC";
constexpr const char* kLatestSql =
    "SELECT id, contact_id, interaction_type, content, date, created_at FROM interactions ORDER BY date DESC LIMIT 50";
constexpr const char* kOfContactSql =
    "SELECT id, contact_id, interaction_type, content, date, created_at FROM interactions WHERE contact_id=?1 ORDER "
    "BY date DESC";

// The dashboard's statements plus the tag count, written as plainly as possible.
bool white_space(std::uint32_t cp) {
    // The characters Unicode counts as white space. They reach beyond ASCII because tags may be
    // typed with a Chinese keyboard, whose wide space is U+3000.
    return (cp >= 9 && cp <= 13) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Takes white space off both ends and returns a view into the caller's text, which must outlive
// it. Text that is nothing but white space comes back empty, which the tag loops use to skip a
// piece.
std::string_view trim(std::string_view s) {
    // Gives the code point at i and puts its length in len. For the wide space E3 80 80 it takes 3
    // from the lead byte and zeros from the other two, which makes 0x3000. The comma in each
    // return sets len first and then yields the value.
    auto decode = [](std::string_view t, std::size_t i, std::size_t& len) -> std::uint32_t {
        auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
        unsigned char c = b(i);
        if (c < 0x80) return len = 1, c;
        if (c < 0xE0 && i + 1 < t.size()) return len = 2, ((c & 0x1Fu) << 6) | (b(i + 1) & 0x3Fu);
        if (c < 0xF0 && i + 2 < t.size())
            return len = 3, ((c & 0x0Fu) << 12) | ((b(i + 1) & 0x3Fu) << 6) | (b(i + 2) & 0x3Fu);
        // Four-byte characters, and sequences cut off by the end of the text, land here. None of
        // the white space above needs four bytes, so a value that is not white space is enough to
        // stop the trimming.
        return len = 1, 0xFFFF;
    };
    std::size_t len = 0;
    while (!s.empty() && white_space(decode(s, 0, len))) s.remove_prefix(len);
    // From the end, step back over continuation bytes (10xxxxxx) to the last character's lead byte
    // and decode from there. The test on start + len makes sure that the character reaches exactly
    // to the end, so a broken tail is left alone.
    while (!s.empty()) {
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (!white_space(decode(s, start, len)) || start + len != s.size()) break;
        s.remove_suffix(len);
    }
    return s;
}

// For statements that give exactly one row, as COUNT(*) without GROUP BY does even on an empty
// table; that is why the result of step is not looked at.
std::int64_t count_of(sqlite3* conn, const char* sql) {
    RawStatement s(conn, sql);
    s.step();
    return sqlite3_column_int64(s.stmt, 0);
}

std::string floor_dashboard() {
    return floor_connection([](sqlite3* conn) {
        std::string out = "{\"contact_count\":" + std::to_string(count_of(conn, "SELECT COUNT(*) FROM contacts"));
        out += ",\"relation_count\":" + std::to_string(count_of(conn, "SELECT COUNT(*) FROM relations"));
        out += ",\"interaction_count\":" + std::to_string(count_of(conn, "SELECT COUNT(*) FROM interactions"));
        out += ",\"recent_interactions\":";
        RawStatement recent(conn,
                            "SELECT id, contact_id, interaction_type, content, date, created_at FROM interactions "
                            "ORDER BY date DESC LIMIT 10");
        put_rows(out, recent);
        RawStatement tags(conn, "SELECT tags FROM contacts WHERE tags != ''");
        // The texts are copied out because SQLite's memory for a column lasts only until the next
        // step. The keys of counts below are views into these strings, so the vector must be
        // complete before counting starts: growing it could move the strings and leave the views
        // dangling.
        std::vector<std::string> texts;
        while (tags.step())
            texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tags.stmt, 0)),
                               static_cast<std::size_t>(sqlite3_column_bytes(tags.stmt, 0)));
        std::unordered_map<std::string_view, std::int64_t> counts;
        for (const std::string& text : texts) {
            std::string_view rest = text;
            // Splits at commas: "朋友, 同事" gives 朋友 and then 同事 with its space trimmed. Empty
            // pieces, as from ",,", are not counted. With no comma left, substr takes the whole
            // rest and the loop ends after it.
            for (;;) {
                std::size_t comma = rest.find(',');
                std::string_view piece = trim(rest.substr(0, comma));
                if (!piece.empty()) ++counts[piece];
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
        std::vector<std::pair<std::string_view, std::int64_t>> sorted(counts.begin(), counts.end());
        std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.second > b.second; });
        out += ",\"tag_stats\":[";
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            if (i) out.push_back(',');
            out += "{\"tag\":";
            put_string(out, sorted[i].first.data(), sorted[i].first.size());
            out += ",\"count\":" + std::to_string(sorted[i].second) + "}";
        }
        out += "]}";
        return out;
    });
}

// The export's pretty layout, keys in byte order, read with the same three statements.
void put_pretty_array(std::string& out, sqlite3* conn, const char* key, const char* sql) {
    RawStatement s(conn, sql);
    const int columns = sqlite3_column_count(s.stmt);
    // Each name keeps its column number while the names are sorted, so the SQL can stay as it is.
    // In the relations, created_at is written first although it is column 6 of the SELECT.
    std::vector<std::pair<std::string, int>> order;
    for (int c = 0; c < columns; ++c) order.emplace_back(sqlite3_column_name(s.stmt, c), c);
    std::sort(order.begin(), order.end());
    std::vector<std::string> keys;
    for (std::size_t k = 0; k < order.size(); ++k)
        keys.push_back(std::string(k ? ",\n      \"" : "    {\n      \"") + order[k].first + "\": ");
    out += "  \"";
    out += key;
    out += "\": [";
    bool first = true;
    while (s.step()) {
        out += first ? "\n" : ",\n";
        first = false;
        for (std::size_t k = 0; k < order.size(); ++k) {
            out += keys[k];
            put_column(out, s.stmt, order[k].second);
        }
        out += "\n    }";
    }
    // An empty table closes on the same line as [], one with rows on a line of its own, since the
    // comparison with the command is byte for byte.
    out += first ? "]" : "\n  ]";
}

// The three keys are already in byte order, so they are written one after another. Of the
// interactions it takes kLatestSql, which stops at the newest 50.
std::string floor_export() {
    std::string out = "{\n";
    floor_connection([&](sqlite3* conn) { put_pretty_array(out, conn, "contacts", kContactsSql); });
    out += ",\n";
    floor_connection([&](sqlite3* conn) { put_pretty_array(out, conn, "interactions", kLatestSql); });
    out += ",\n";
    floor_connection([&](sqlite3* conn) { put_pretty_array(out, conn, "relations", kRelationsSql); });
    out += "\n}";
    return out;
}

// A text as one JSON string. For the export this escapes the finished document a second time,
// quotes and newlines included, because the command's reply is a string that holds the document.
std::string json_text(std::string_view s) {
    std::string out;
    put_string(out, s.data(), s.size());
    return out;
}

// ---------------------------------------------------------------------------
// Reads: a command and its floor. Before timing, each floor must give the
// same bytes as the command (the export's as the string it is sent in), so
// both sides do the same work.

template <class Command, class Floor>
void check_same(const char* what, Command command, Floor floor) {
    // Google Benchmark may call a benchmark function several times while it looks for an iteration
    // count, and the paired runs use the same checks. Remembering the names keeps each comparison
    // to once per process.
    static std::vector<std::string> checked;
    if (std::find(checked.begin(), checked.end(), what) != checked.end()) return;
    checked.push_back(what);
    std::string a = command(), b = floor();
    if (a != b)
        die(std::string(what) + ": floor and command disagree (" + std::to_string(a.size()) + " vs " +
            std::to_string(b.size()) + " bytes)");
}

template <class Fn>
void run(benchmark::State& st, Fn fn) {
    // Times fn as it stands, including freeing the string it returned. DoNotOptimize keeps the
    // compiler from dropping a result nobody reads. The size reported is that of the last reply.
    std::size_t bytes = 0;
    for (auto _ : st) {
        std::string out = fn();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    st.counters["reply_bytes"] = static_cast<double>(bytes);
}

// Every read pair by name, for the paired runs and --profile (see main).
struct ReadPair {
    const char* name;
    // Plain function pointers, so run_paired and profile_loop can take any pair without being
    // templates. They carry no state: what a pair needs, it gets from notebook() when called.
    std::string (*command)();
    std::string (*floor)();
    void (*check)();  // dies unless command and floor give the same reply
};

// The list sits inside a function so that it exists by the time the first Register adds to it,
// which happens before main. Pointers to its elements are kept by main's lambdas and by
// run_paired, so nothing may be added once main has begun registering.
std::vector<ReadPair>& read_pairs() {
    static std::vector<ReadPair> all;
    return all;
}

// Exists for what its constructor does: defining a constant of this type at namespace level adds
// the pair to the list before main runs.
struct Register {
    Register(const ReadPair& pair) { read_pairs().push_back(pair); }
};

// From one line come both functions, the check, the entry in read_pairs and two stand-alone
// benchmarks. The expressions are evaluated on every call, so building a command's arguments is
// part of its time, and notebook() is not touched until something runs. The last BENCHMARK has no
// semicolon; the line that uses the macro supplies it.
#define READ_PAIR(name, command_expr, floor_expr)                                          \
    std::string name##_command() { return command_expr; }                                  \
    std::string name##_floor() { return floor_expr; }                                      \
    void name##_check() { check_same(#name, name##_command, name##_floor); }               \
    const Register name##_registered{{#name, name##_command, name##_floor, name##_check}}; \
    void BM_##name(benchmark::State& st) {                                                 \
        name##_check();                                                                    \
        run(st, name##_command);                                                           \
    }                                                                                      \
    void BM_##name##_floor(benchmark::State& st) { run(st, name##_floor); }                \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)->UseRealTime();                    \
    BENCHMARK(BM_##name##_floor)->Unit(benchmark::kMillisecond)->UseRealTime()

READ_PAIR(get_contacts, call("get_contacts"), floor_list(kContactsSql));
READ_PAIR(get_relations, call("get_relations"), floor_list(kRelationsSql));
READ_PAIR(get_interactions, call("get_interactions"), floor_list(kLatestSql));
READ_PAIR(get_interactions_typical_contact,
          call("get_interactions", "{\"contactId\":\"" + notebook().typical_contact + "\"}"),
          floor_list(kOfContactSql, &notebook().typical_contact));
READ_PAIR(get_interactions_heavy_contact,
          call("get_interactions", "{\"contactId\":\"" + notebook().heavy_contact + "\"}"),
          floor_list(kOfContactSql, &notebook().heavy_contact));
READ_PAIR(export_data, call("export_data"), json_text(floor_export()));

// search_all, one call per keystroke of a word typed into the quick switcher.
// One character searches the contacts only; two, the contents too, through
// the pairs' index (讨论, 合作 and 生日 are each in an eighth of the
// notebook's interactions, 没有 in none); from three, through the trigram
// index (a common phrase and a text found nowhere take different ways). The
// floor runs the same statements.
const std::vector<std::string> kTypedOne = {"讨", "S", "王"};
const std::vector<std::string> kTypedTwo = {"讨论", "Se", "王伟", "合作", "生日", "没有"};
const std::vector<std::string> kTypedLong = {"讨论了", "讨论了下", "讨论了下季", "讨论了下季度", "Sen",
                                             "Sent",   "Sent t",   "没有这个",   "没有这个词"};

// Joins the replies of all the queries into one string, so a single comparison covers the whole
// list and a single timing is the sum over the keystrokes. The query goes through the JSON
// library, which escapes it as needed.
std::string search_command(const std::vector<std::string>& typed) {
    std::string out;
    for (const std::string& query : typed) out += call("search_all", nlohmann::json{{"query", query}}.dump());
    return out;
}

// The row ids arrive as one JSON array in one parameter, so the statement's text is the same for
// one hit or fifty. The second sort key settles the order of people with the same name.
constexpr const char* kSearchHitsSql =
    "SELECT id, name FROM contacts WHERE rowid IN (SELECT value FROM json_each(?1)) ORDER BY name, rowid";
// The number is 2 to the power 35. A dated row's key in the index is its day shifted left by 35
// bits plus the interaction's own rowid: day 3, row 7 is 103079215111. Walking the keys downwards
// therefore meets the newest days first without reading the interactions themselves. Keys below
// the limit belong to rows without a day.
constexpr const char* kSearchNewestSql =
    "SELECT rowid FROM interactions_fts WHERE interactions_fts MATCH ?1 AND rowid >= 34359738368 "
    "ORDER BY rowid DESC";
constexpr const char* kSearchUndatedSql =
    "SELECT rowid FROM interactions_fts WHERE interactions_fts MATCH ?1 AND rowid < 34359738368";
constexpr const char* kSearchNewestPairsSql =
    "SELECT rowid FROM interactions_pairs WHERE interactions_pairs MATCH ?1 AND rowid >= 34359738368 "
    "ORDER BY rowid DESC";
constexpr const char* kSearchUndatedPairsSql =
    "SELECT rowid FROM interactions_pairs WHERE interactions_pairs MATCH ?1 AND rowid < 34359738368";
constexpr const char* kSearchRowsSql =
    "SELECT id, contact_id, interaction_type, content, date, created_at FROM interactions "
    "WHERE rowid IN (SELECT value FROM json_each(?1)) ORDER BY date DESC, rowid DESC LIMIT 50";

// The contacts in memory between keystrokes, as the command keeps them.
std::string floor_search(const std::vector<std::string>& typed) {
    static kinloom::db::ContactSearchList list;
    std::string out;
    floor_connection([&](sqlite3* conn) {
        for (const std::string& query : typed) {
            // Prepared before the transaction starts, as it needs only the typed text.
            const kinloom::db::ContactQuery wanted = kinloom::db::contact_query(query);
            std::size_t chars = 0;
            // Counts characters, not bytes, by skipping continuation bytes: 王伟 is six bytes and
            // counts 2. The count decides below between contacts only, the pair index and the
            // trigram index.
            for (char c : query) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            // The statements of one keystroke run between this BEGIN and the COMMIT below, so they
            // all read the same state of the notebook.
            RawStatement begin(conn, "BEGIN");
            begin.step();
            out += "{\"contacts\":";
            auto hits = list.find(conn, wanted, 50);
            if (!hits) die("search failed");
            std::string rowids = "[";
            for (std::size_t i = 0; i < hits->size(); ++i) rowids += (i ? "," : "") + std::to_string((*hits)[i]);
            rowids += "]";
            RawStatement found(conn, kSearchHitsSql);
            found.bind(1, rowids);
            put_rows(out, found);
            out += ",\"interactions\":";
            if (chars < 2) {
                out += "[]";
            } else {
                const bool pairs = chars == 2;
                // Puts the query in double quotes and doubles those inside it, so a"b becomes
                // "a""b". The full-text index then takes it as one phrase, and words or signs of
                // its query language in the typed text have no special meaning.
                std::string phrase = "\"";
                for (char c : query) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
                phrase += '"';
                // The newest days until fifty are found and the rest of the last of them.
                std::string list = "[";
                int found = 0;
                std::int64_t last_day = 0;
                RawStatement newest(conn, pairs ? kSearchNewestPairsSql : kSearchNewestSql);
                newest.bind(1, phrase);
                while (newest.step()) {
                    const std::int64_t key = sqlite3_column_int64(newest.stmt, 0);
                    const std::int64_t day = key >> 35;
                    // Stops at the first row of an older day once fifty are found. With 48 hits on
                    // day 900, 5 on day 899 and more on 898, the fiftieth falls on 899; the other
                    // three of that day are still taken, and 53 ids go on. Within a day the index
                    // orders by rowid and not by the full date, so the final statement must see
                    // the whole day to choose rightly.
                    if (found >= 50 && day < last_day) break;
                    if (found++) list += ',';
                    // Masks off the day and leaves the interaction's rowid in the low 35 bits.
                    list += std::to_string(key & ((std::int64_t{1} << 35) - 1));
                    if (found == 50) last_day = day;
                }
                RawStatement undated(conn, pairs ? kSearchUndatedPairsSql : kSearchUndatedSql);
                undated.bind(1, phrase);
                while (undated.step()) {
                    if (found++) list += ',';
                    // A row without a day is stored under its negated rowid, so the sign is turned
                    // back here. All of these are added however many dated hits there are; the
                    // final statement sorts the lot by date and cuts it at 50.
                    list += std::to_string(-sqlite3_column_int64(undated.stmt, 0));
                }
                list += ']';
                RawStatement rows(conn, kSearchRowsSql);
                rows.bind(1, list);
                put_rows(out, rows);
            }
            out += "}";
            RawStatement commit(conn, "COMMIT");
            commit.step();
        }
    });
    return out;
}

READ_PAIR(search_all_one, search_command(kTypedOne), floor_search(kTypedOne));
READ_PAIR(search_all_two, search_command(kTypedTwo), floor_search(kTypedTwo));
READ_PAIR(search_all_long, search_command(kTypedLong), floor_search(kTypedLong));

// The first keystroke after a change: every contact is read again. The floor
// makes the same change and the same search without the bridge.
constexpr const char* kTouchSql = "INSERT OR REPLACE INTO preferences (key, value) VALUES ('bench', 'x')";

void touch_store() {
    app().db.with_connection([](sqlite3* conn) { sqlite3_exec(conn, kTouchSql, nullptr, nullptr, nullptr); });
}

// The write is inside the timed call on both sides, so the pair compares a change plus a search
// and not the search alone.
std::string search_after_change() {
    touch_store();
    return call("search_all", R"({"query":"王伟"})");
}

std::string floor_search_after_change() {
    // The change goes to the connection the floor reads (at rest: the plain copy's).
    floor_connection([](sqlite3* conn) { sqlite3_exec(conn, kTouchSql, nullptr, nullptr, nullptr); });
    return floor_search({"王伟"});
}

READ_PAIR(search_all_after_change, search_after_change(), floor_search_after_change());

// The dashboard's tag order among equal counts is not fixed, so its check
// compares everything but the order of the tag list.
std::string get_dashboard_command() { return call("get_dashboard"); }

// Compares parsed JSON, not bytes, after sorting both tag lists by name. A tag occurs once in the
// floor's list, so that order has no ties. Because this check differs, the functions READ_PAIR
// would make are written out by hand here, and a new read of this kind needs the same set.
void get_dashboard_check() {
    static bool checked = false;
    if (checked) return;
    checked = true;
    auto a = nlohmann::json::parse(call("get_dashboard")), b = nlohmann::json::parse(floor_dashboard());
    auto by_tag = [](const auto& x, const auto& y) { return x["tag"] < y["tag"]; };
    std::sort(a["tag_stats"].begin(), a["tag_stats"].end(), by_tag);
    std::sort(b["tag_stats"].begin(), b["tag_stats"].end(), by_tag);
    if (a != b) die("get_dashboard: floor and command disagree");
}

const Register get_dashboard_registered{{"get_dashboard", get_dashboard_command, floor_dashboard, get_dashboard_check}};

void BM_get_dashboard(benchmark::State& st) {
    get_dashboard_check();
    run(st, get_dashboard_command);
}
void BM_get_dashboard_floor(benchmark::State& st) { run(st, floor_dashboard); }
BENCHMARK(BM_get_dashboard)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_get_dashboard_floor)->Unit(benchmark::kMillisecond)->UseRealTime();

// get_activity on the notebook's last full year: the same three statements,
// the months' and days' rows written as they come, the tags counted plainly.
constexpr const char* kActivityArgs = R"({"today":"2025-12-28"})";

std::string floor_activity() {
    return floor_connection([](sqlite3* conn) {
        // The months, like the date limits bound further down, are worked out for the day in
        // kActivityArgs. Changing that day means changing them all, or the check fails.
        static const char* const kMonths[] = {"2025-01", "2025-02", "2025-03", "2025-04", "2025-05", "2025-06",
                                              "2025-07", "2025-08", "2025-09", "2025-10", "2025-11", "2025-12"};
        std::string out = "{\"months\":[";
        RawStatement months(conn,
                            "SELECT substr(date, 1, 7), IFNULL(interaction_type, ''), COUNT(*) FROM interactions "
                            "WHERE date >= ?1 AND date < ?2 AND date GLOB "
                            "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' GROUP BY 1, 2 ORDER BY 1, 2");
        // Dates are compared as text, from the lower bound up to but not including the upper one:
        // "2025-12-31" is less than "2026-01", while a date in January 2026 is not. The GLOB
        // leaves out values that do not begin like YYYY-MM-DD.
        months.bind(1, "2025-01");
        months.bind(2, "2026-01");
        // Keeps one row in hand while going through the twelve months. If the first rows are for
        // 2025-01 and 2025-03, February finds that the waiting row is not its own, writes an empty
        // by_type and leaves the row for March.
        bool more = months.step();
        for (int m = 0; m < 12; ++m) {
            if (m) out.push_back(',');
            out += "{\"month\":\"";
            out += kMonths[m];
            out += "\",\"by_type\":{";
            bool first = true;
            while (more &&
                   std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(months.stmt, 0))) == kMonths[m]) {
                if (!first) out.push_back(',');
                first = false;
                put_column(out, months.stmt, 1);
                out += ":" + std::to_string(sqlite3_column_int64(months.stmt, 2));
                // Step only after both columns are written, since stepping makes the row's text
                // invalid.
                more = months.step();
            }
            out += "}}";
        }
        out += "],\"days\":[";
        RawStatement days(conn,
                          "SELECT substr(date, 1, 10), COUNT(*) FROM interactions WHERE date >= ?1 AND date < ?2 "
                          "AND date GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' GROUP BY 1 ORDER BY 1");
        // From this Monday to the Sunday in kActivityArgs is 364 days, exactly 52 weeks. The upper
        // bound is the day after, so that a value with a time on the last day still counts. Days
        // without interactions have no row and are not written.
        days.bind(1, "2024-12-30");
        days.bind(2, "2025-12-29");
        for (bool first = true; days.step(); first = false) {
            if (!first) out.push_back(',');
            out += "{\"date\":";
            put_column(out, days.stmt, 0);
            out += ",\"count\":" + std::to_string(sqlite3_column_int64(days.stmt, 1)) + "}";
        }
        out += "],\"top_tags\":[";
        RawStatement tags(conn, "SELECT tags FROM contacts WHERE tags != ''");
        std::vector<std::string> texts;
        while (tags.step())
            texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tags.stmt, 0)),
                               static_cast<std::size_t>(sqlite3_column_bytes(tags.stmt, 0)));
        std::unordered_map<std::string_view, std::int64_t> counts;
        for (const std::string& text : texts) {
            std::string_view rest = text;
            for (;;) {
                std::size_t comma = rest.find(',');
                std::string_view piece = trim(rest.substr(0, comma));
                if (!piece.empty()) ++counts[piece];
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
        std::vector<std::pair<std::string_view, std::int64_t>> sorted(counts.begin(), counts.end());
        std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.second > b.second; });
        // Takes the first ten, or fewer if there are not that many tags.
        for (std::size_t i = 0; i < sorted.size() && i < 10; ++i) {
            if (i) out.push_back(',');
            out += "{\"tag\":";
            put_string(out, sorted[i].first.data(), sorted[i].first.size());
            out += ",\"count\":" + std::to_string(sorted[i].second) + "}";
        }
        out += "]}";
        return out;
    });
}

// Ties among the tenth tag's equals may fall either way: the check compares
// months and days exactly and the tags' counts in order.
std::string get_activity_command() { return call("get_activity", kActivityArgs); }

void get_activity_check() {
    static bool checked = false;
    if (checked) return;
    checked = true;
    // Months and days must be equal in full; of the tags only the counts are compared, in order,
    // which still catches a wrong count or a wrong length of the list.
    auto a = nlohmann::json::parse(get_activity_command()), b = nlohmann::json::parse(floor_activity());
    auto counts = [](const nlohmann::json& tags) {
        std::vector<std::int64_t> out;
        for (const auto& t : tags) out.push_back(t["count"]);
        return out;
    };
    if (a["months"] != b["months"] || a["days"] != b["days"] || counts(a["top_tags"]) != counts(b["top_tags"]))
        die("get_activity: floor and command disagree");
}

const Register get_activity_registered{{"get_activity", get_activity_command, floor_activity, get_activity_check}};

// get_reminders on the same day: the same three statements, the due dates
// and yearly dates worked out with the core's calendar (the arithmetic is not
// what is measured), kept rows copied once and written as they are sorted.
constexpr const char* kRemindersArgs = R"({"today":"2025-12-28"})";

// A column as a view, with SQL NULL as empty text. The view lasts until the statement's next step,
// so whatever is kept beyond the row is copied into a std::string.
std::string_view column_view(sqlite3_stmt* stmt, int column) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return {text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

std::string floor_reminders() {
    using kinloom::dates::Date;
    namespace dates = kinloom::dates;
    // Must be the same day as in kRemindersArgs.
    const Date today{2025, 12, 28};
    return floor_connection([&](sqlite3* conn) {
        // A tag's default: how many days may pass between contacts, and since when the default
        // applies.
        struct Default {
            std::string tag;
            std::int64_t days;
            Date set_on;
        };
        std::vector<Default> defaults;
        RawStatement tag_rows(conn, "SELECT tag, days, set_on FROM tag_cadence ORDER BY tag");
        while (tag_rows.step())
            defaults.push_back({std::string(column_view(tag_rows.stmt, 0)), sqlite3_column_int64(tag_rows.stmt, 1),
                                dates::parse_iso(column_view(tag_rows.stmt, 2)).value_or(dates::local_today())});

        struct Due {
            std::string id, name;
            Date due;
            std::int64_t overdue;
        };
        std::vector<Due> due;
        // With no tag defaults, only contacts with a number of days of their own can be due, so
        // the tagged ones are not even read. This is why the defaults are loaded first.
        RawStatement rows(conn, defaults.empty()
                                    ? "SELECT c.id, c.name, c.tags, c.created_at, cc.days, cc.set_on, (SELECT "
                                      "MAX(i.date) FROM interactions i WHERE i.contact_id = c.id) FROM contacts c "
                                      "LEFT JOIN contact_cadence cc ON cc.contact_id = c.id WHERE cc.days IS NOT NULL"
                                    : "SELECT c.id, c.name, c.tags, c.created_at, cc.days, cc.set_on, (SELECT "
                                      "MAX(i.date) FROM interactions i WHERE i.contact_id = c.id) FROM contacts c "
                                      "LEFT JOIN contact_cadence cc ON cc.contact_id = c.id WHERE cc.days IS NOT NULL "
                                      "OR c.tags != ''");
        while (rows.step()) {
            std::int64_t days = 0;
            Date start;
            // A contact's own number of days goes before any tag's. Its start is the day that was
            // set, or the current day if the stored text cannot be read as a date.
            if (sqlite3_column_type(rows.stmt, 4) != SQLITE_NULL) {
                days = sqlite3_column_int64(rows.stmt, 4);
                start = dates::parse_iso(column_view(rows.stmt, 5)).value_or(dates::local_today());
            } else {
                const Default* found = nullptr;
                std::string_view rest = column_view(rows.stmt, 2);
                for (;;) {
                    std::size_t comma = rest.find(',');
                    std::string_view piece = trim(rest.substr(0, comma));
                    for (const Default& d : defaults)
                        if (d.tag == piece && (!found || d.days < found->days)) found = &d;
                    if (comma == std::string_view::npos) break;
                    rest.remove_prefix(comma + 1);
                }
                if (!found) continue;
                days = found->days;
                start = found->set_on;
                // A contact made after the default was set counts from the day it was made: a
                // default from 2025-01-01 and a contact from 2025-11-01 start on 2025-11-01.
                if (auto created = dates::local_day_of(column_view(rows.stmt, 3))) start = std::max(start, *created);
            }
            if (sqlite3_column_type(rows.stmt, 6) != SQLITE_NULL) {
                // The latest interaction replaces the start, even when it is the earlier of the
                // two days. Without interactions MAX gives NULL and the start stays, as it does
                // for a date that cannot be read.
                if (auto last = dates::local_day_of(column_view(rows.stmt, 6))) start = *last;
            }
            const Date when = dates::add_days(start, days);
            const std::int64_t overdue = dates::days_between(when, today);
            // Overdue is negative while the day is still ahead. Starting on 2025-12-01 with 30
            // days makes it due on 2025-12-31, which is -3 on 2025-12-28 and kept; anything more
            // than a week ahead is left out.
            if (overdue < -7) continue;
            due.push_back(
                {std::string(column_view(rows.stmt, 0)), std::string(column_view(rows.stmt, 1)), when, overdue});
        }
        // Longest overdue first, then name, then id. The id settles equal names, so the order does
        // not depend on how the rows were read.
        std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
            if (a.overdue != b.overdue) return a.overdue > b.overdue;
            if (a.name != b.name) return a.name < b.name;
            return a.id < b.id;
        });

        struct Coming {
            std::string id, name, label;
            Date date;
            std::optional<std::int64_t> years;
            std::int64_t in_days;
        };
        std::vector<Coming> coming;
        RawStatement remembered(conn,
                                "SELECT d.id, d.contact_id, d.label, d.month, d.day, d.year, d.lunar, d.leap_month, "
                                "c.name FROM contact_dates d JOIN contacts c ON c.id = d.contact_id");
        while (remembered.step()) {
            sqlite3_stmt* r = remembered.stmt;
            const int month = sqlite3_column_int(r, 3), mday = sqlite3_column_int(r, 4);
            const bool known = sqlite3_column_type(r, 5) != SQLITE_NULL;
            // Reads as 0 when the year is NULL, so it is used only together with known.
            const int born = sqlite3_column_int(r, 5);
            const bool lunar = sqlite3_column_int(r, 6) != 0, leap = sqlite3_column_int(r, 7) != 0;
            // Tries three years in turn and takes the first day not in the past. For 3 January
            // with the year 1990, 2025 is past and 2026 gives six days ahead and 36 years. Last
            // year is tried too because a lunar year runs on into the next January or February.
            for (int year = today.year - 1; year <= today.year + 1; ++year) {
                std::optional<Date> day = lunar ? dates::lunar_in_year(month, mday, leap, year)
                                                : std::optional(dates::gregorian_in_year(month, mday, year));
                // Passes over a year in which the date gives no day, a day already gone, and a
                // year before the one remembered.
                if (!day || *day < today || (known && year < born)) continue;
                const std::int64_t in_days = dates::days_between(today, *day);
                if (in_days <= 30)
                    coming.push_back({std::string(column_view(r, 1)), std::string(column_view(r, 8)),
                                      std::string(column_view(r, 2)), *day,
                                      known ? std::optional<std::int64_t>(year - born) : std::nullopt, in_days});
                // The first day found is the next one. If it is more than 30 days away, later
                // years are further still, so the search ends whether or not it was listed.
                break;
            }
        }
        std::sort(coming.begin(), coming.end(), [](const Coming& a, const Coming& b) {
            if (a.in_days != b.in_days) return a.in_days < b.in_days;
            if (a.name != b.name) return a.name < b.name;
            return a.label < b.label;
        });

        std::string out = "{\"keep_in_touch\":[";
        for (std::size_t i = 0; i < due.size(); ++i) {
            out += i ? ",{\"contact_id\":" : "{\"contact_id\":";
            put_string(out, due[i].id.data(), due[i].id.size());
            out += ",\"name\":";
            put_string(out, due[i].name.data(), due[i].name.size());
            out += ",\"due_date\":\"" + dates::format_iso(due[i].due) + "\",\"days_overdue\":";
            out += std::to_string(due[i].overdue) + "}";
        }
        out += "],\"upcoming\":[";
        for (std::size_t i = 0; i < coming.size(); ++i) {
            out += i ? ",{\"contact_id\":" : "{\"contact_id\":";
            put_string(out, coming[i].id.data(), coming[i].id.size());
            out += ",\"name\":";
            put_string(out, coming[i].name.data(), coming[i].name.size());
            out += ",\"label\":";
            put_string(out, coming[i].label.data(), coming[i].label.size());
            out += ",\"date\":\"" + dates::format_iso(coming[i].date) + "\",\"years\":";
            // A date without a year is written as a bare null, not as 0 or as text.
            out += coming[i].years ? std::to_string(*coming[i].years) : "null";
            out += ",\"in_days\":" + std::to_string(coming[i].in_days) + "}";
        }
        out += "]}";
        return out;
    });
}

READ_PAIR(get_reminders, call("get_reminders", kRemindersArgs), floor_reminders());

// Command and floor in alternating blocks of about a millisecond each (the
// side that goes first alternates too, within and across repetitions), so whatever else the machine does in
// that time falls on both alike. BM_pair/<name>, registered in main; its
// counters are each side's CPU time per call, in milliseconds.
double thread_cpu_ms() {
    // CPU time of the calling thread alone: time spent waiting, for the disk or for a turn on the
    // processor, is not in it.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// At rest: the pair's floor on the store's connection, then on the plain copy's.
std::string floor_side(const ReadPair& pair, bool plain) {
    // The switch is turned back before returning. Left on, the floors run afterwards would read
    // the plain copy while their commands read the store.
    floor_on_plain = plain;
    std::string out = pair.floor();
    floor_on_plain = false;
    return out;
}

void run_paired(benchmark::State& st, const ReadPair& pair) {
    if (at_rest()) {
        // At rest the two sides are the same floor on two connections, so what has to match is the
        // floor's reply on each. The write benchmarks change only the store, so rows they add
        // would show up here as a difference.
        if (floor_side(pair, false) != floor_side(pair, true)) die(std::string(pair.name) + ": the plain copy differs");
    } else {
        pair.check();
    }
    const double start = thread_cpu_ms();
    benchmark::DoNotOptimize(pair.command().data());
    // The lower limit keeps the division below from dividing by zero when the clock shows no time
    // passed.
    const double once = std::max(thread_cpu_ms() - start, 1e-6);
    // Calls per block, aiming at one millisecond: a call of 0.02 ms gives about 50, one of 5 ms
    // rounds down to 0 and is raised to 1, and a block never exceeds 1000.
    const int block = std::clamp(static_cast<int>(1.0 / once), 1, 1000);
    double command_ms = 0, floor_ms = 0;
    std::int64_t calls = 0;
    static std::unordered_map<const ReadPair*, bool> floor_went_first;
    // A pair not seen before reads as false, so its first run starts with the floor, and each
    // later run of the same pair starts with the other side.
    bool command_first = floor_went_first[&pair];  // and so from one repetition to the next
    floor_went_first[&pair] = !command_first;
    for (auto _ : st) {
        for (int side = 0; side < 2; ++side) {
            const bool command = (side == 0) == command_first;
            auto fn = command ? pair.command : pair.floor;
            const double t0 = thread_cpu_ms();
            for (int i = 0; i < block; ++i) {
                // At rest the command's place is taken by the floor on the encrypted store and the
                // floor's place by the one on the plain copy, so command_ms and floor_ms then mean
                // encrypted and plain.
                std::string out = at_rest() ? floor_side(pair, !command) : fn();
                benchmark::DoNotOptimize(out.data());
            }
            (command ? command_ms : floor_ms) += thread_cpu_ms() - t0;
        }
        command_first = !command_first;
        calls += block;
    }
    // Each pass runs one block on either side, so both sums are divided by the same number of
    // calls. The time Google Benchmark prints for the pair covers two whole blocks; these counters
    // are the figures per call.
    st.counters["command_ms"] = command_ms / static_cast<double>(calls);
    st.counters["floor_ms"] = floor_ms / static_cast<double>(calls);
}

// ---------------------------------------------------------------------------
// Writes. The floor runs the same INSERT or DELETE through a raw statement.
// Every commit goes to the write-ahead log like the command's does.

std::string next_id() {
    char buf[40];
    // The first id is 00000000-0000-4000-8000-000000000001. One counter serves all write
    // benchmarks, so their ids never meet, and it can start at 1 again in each process because the
    // working copy is made afresh. The buffer holds the 36 characters and the zero.
    std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", ++notebook().serial);
    return buf;
}

constexpr const char* kNow = "2026-06-01T12:00:00.000000+00:00";

// The same values as in kContactReq, so both sides write the same amount of text; a change to one
// belongs in the other, as no check compares the writes. On its own the INSERT commits by itself,
// while make_victim runs it inside a larger transaction.
void raw_insert_contact(sqlite3* conn, const std::string& id) {
    RawStatement s(conn,
                   "INSERT INTO contacts (id, name, phone, email, company, position, tags, notes, avatar_color, "
                   "created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
    const std::string_view values[] = {id,       "测试联系人", "138 0000 0000",      "t@example.com", "腾讯",
                                       "工程师", "朋友, 同事", "第一行\n\"第二行\"", "#34c759",       kNow,
                                       kNow};
    for (int i = 0; i < 11; ++i) s.bind(i + 1, values[i]);
    s.step();
}

const std::string kContactReq =
    R"({"req":{"name":"测试联系人","phone":"138 0000 0000","email":"t@example.com","company":"腾讯",)"
    R"("position":"工程师","tags":"朋友, 同事","notes":"第一行\n\"第二行\"","avatar_color":"#34c759"}})";

void BM_create_contact(benchmark::State& st) {
    // The rows made here stay in the working copy until the process ends, so benchmarks that run
    // later read a slightly larger notebook.
    for (auto _ : st) benchmark::DoNotOptimize(call("create_contact", kContactReq));
}
void BM_create_contact_floor(benchmark::State& st) {
    for (auto _ : st) app().db.with_connection([](sqlite3* c) { raw_insert_contact(c, next_id()); });
}

void BM_create_relation(benchmark::State& st) {
    // Built once outside the loop, so that only the command is timed. Each call adds one more
    // relation between the same two people.
    const std::string req = R"({"req":{"from_contact_id":")" + notebook().typical_contact + R"(","to_contact_id":")" +
                            notebook().heavy_contact + R"(","relation_type":"同事","label":"大学室友","notes":""}})";
    for (auto _ : st) benchmark::DoNotOptimize(call("create_relation", req));
}
void BM_create_relation_floor(benchmark::State& st) {
    for (auto _ : st)
        app().db.with_connection([](sqlite3* c) {
            RawStatement s(c,
                           "INSERT INTO relations (id, from_contact_id, to_contact_id, relation_type, label, notes, "
                           "created_at) VALUES (?1,?2,?3,?4,?5,?6,?7)");
            // Needs a name of its own: the array below holds views, and a view of a temporary id
            // would be dangling by the time it is bound.
            const std::string id = next_id();
            const std::string_view values[] = {
                id, notebook().typical_contact, notebook().heavy_contact, "同事", "大学室友", "", kNow};
            for (int i = 0; i < 7; ++i) s.bind(i + 1, values[i]);
            s.step();
        });
}

void BM_create_interaction(benchmark::State& st) {
    const std::string req =
        R"({"req":{"contact_id":")" + notebook().typical_contact +
        R"(","interaction_type":"电话","content":"打电话确认了\"周五\"的会议","date":"2026-06-01"}})";
    for (auto _ : st) benchmark::DoNotOptimize(call("create_interaction", req));
}
void BM_create_interaction_floor(benchmark::State& st) {
    for (auto _ : st)
        app().db.with_connection([](sqlite3* c) {
            RawStatement s(c,
                           "INSERT INTO interactions (id, contact_id, interaction_type, content, date, created_at) "
                           "VALUES (?1,?2,?3,?4,?5,?6)");
            const std::string id = next_id();
            const std::string_view values[] = {
                id, notebook().typical_contact, "电话", "打电话确认了\"周五\"的会议", "2026-06-01", kNow};
            for (int i = 0; i < 6; ++i) s.bind(i + 1, values[i]);
            s.step();
        });
}

BENCHMARK(BM_create_contact)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_create_contact_floor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_create_relation)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_create_relation_floor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_create_interaction)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_create_interaction_floor)->Unit(benchmark::kMicrosecond)->UseRealTime();

// delete_contact: each iteration first makes (untimed) a contact shaped like
// the typical or the heavy one of the notebook, with its relations and
// interactions, then deletes it.
std::string make_victim(int interactions) {
    const std::string id = next_id();
    app().db.with_connection([&](sqlite3* c) {
        // The contact and its rows go in with one commit; the heavy victim would otherwise need
        // one for each of its interactions.
        sqlite3_exec(c, "BEGIN", nullptr, nullptr, nullptr);
        raw_insert_contact(c, id);
        RawStatement rel(c,
                         "INSERT INTO relations (id, from_contact_id, to_contact_id, relation_type, label, notes, "
                         "created_at) VALUES (?1,?2,?3,'朋友','','',?4)");
        for (int i = 0; i < 4; ++i) {
            rel.bind(1, next_id());
            // The new contact stands on both ends: it is the to side for i = 0 and 2 and the from
            // side for 1 and 3, so the delete meets relations in either direction.
            rel.bind(2, i % 2 ? id : notebook().typical_contact);
            rel.bind(3, i % 2 ? notebook().typical_contact : id);
            rel.bind(4, kNow);
            rel.step();
            // Needed before the next round can bind new values, and it leaves no statement open
            // when the COMMIT below runs.
            sqlite3_reset(rel.stmt);
        }
        RawStatement ins(c,
                         "INSERT INTO interactions (id, contact_id, interaction_type, content, date, created_at) "
                         "VALUES (?1,?2,'见面','一起吃了午饭\n聊到新工作','2024-05-06',?3)");
        for (int i = 0; i < interactions; ++i) {
            ins.bind(1, next_id());
            ins.bind(2, id);
            ins.bind(3, kNow);
            ins.step();
            sqlite3_reset(ins.stmt);
        }
        sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
    });
    return id;
}

// The argument 0 stands for a typical contact with 10 interactions, 1 for one with as many as the
// notebook's heaviest, as given by the meta file.
int victim_size(benchmark::State& st) { return st.range(0) ? notebook().heavy_interactions : 10; }

void BM_delete_contact(benchmark::State& st) {
    for (auto _ : st) {
        // Making the victim takes many more writes than deleting it, so the clock is stopped
        // meanwhile. Each pass needs a new one, since the delete uses it up.
        st.PauseTiming();
        std::string args = "{\"id\":\"" + make_victim(victim_size(st)) + "\"}";
        st.ResumeTiming();
        benchmark::DoNotOptimize(call("delete_contact", args));
    }
}
void BM_delete_contact_floor(benchmark::State& st) {
    for (auto _ : st) {
        st.PauseTiming();
        std::string id = make_victim(victim_size(st));
        st.ResumeTiming();
        app().db.with_connection([&](sqlite3* c) {
            // Names only the contact; its relations and interactions get no statement of their own
            // here.
            RawStatement s(c, "DELETE FROM contacts WHERE id = ?1");
            s.bind(1, id);
            s.step();
        });
    }
}
BENCHMARK(BM_delete_contact)->ArgName("heavy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_delete_contact_floor)->ArgName("heavy")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Instruction counts, free of the machine's noise: one read, command or
// floor, run a few times inside profile_loop after the check (which also
// warms up both sides), so
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='profile_loop(*'
//       bench/commands_bench --profile=get_contacts --side=floor --iterations=3
// (one command line, KINLOOM_BENCH_STORE set) counts exactly those runs. Without --profile this is Google Benchmark's
// main.
[[gnu::noinline]] void profile_loop(std::string (*fn)(), int iterations) {
    // Kept from being inlined so that it remains a function callgrind can find by name. Merged
    // into main, the toggle would match nothing and no instructions would be counted.
    for (int i = 0; i < iterations; ++i) {
        std::string out = fn();
        benchmark::DoNotOptimize(out.data());
    }
}

int main(int argc, char** argv) {
    std::string_view name, side = "command";
    int iterations = 3;
    // Only looks for its own three options and leaves the arguments in place for Google Benchmark.
    // If one is given twice, the last counts.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--profile=")) name = arg.substr(10);
        if (arg.starts_with("--side=")) side = arg.substr(7);
        if (arg.starts_with("--iterations=")) iterations = std::atoi(argv[i] + 13);
    }
    if (!name.empty()) {
        for (const ReadPair& pair : read_pairs()) {
            if (pair.name != name) continue;
            pair.check();
            // Any side other than "floor" means the command. The check just before has already
            // opened and filled the notebook, so that work stays out of the count.
            auto fn = side == "floor" ? pair.floor : pair.command;
            profile_loop(fn, iterations);
            return 0;
        }
        die("no read named " + std::string(name));
    }
    // The lambda keeps a reference to the list's own element, which stays valid because the list
    // is static and complete by now. Registration has to come before RunSpecifiedBenchmarks, which
    // picks what to run from what is registered.
    for (const ReadPair& pair : read_pairs())
        benchmark::RegisterBenchmark(("BM_pair/" + std::string(pair.name)).c_str(),
                                     [&pair](benchmark::State& st) { run_paired(st, pair); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows. Whatever is left ends the run, and that
    // includes --side or --iterations given without --profile.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
