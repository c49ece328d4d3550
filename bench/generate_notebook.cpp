// Writes a large, deterministic notebook for the benchmarks and the UI at
// scale: the real schema (the store's own migrations), filled with plain SQL
// in one transaction. The file is a plain store, as one from before
// encryption: the benchmarks encrypt a copy when they open it. Same seed, same bytes of content on every machine.
//
//   generate_notebook PATH [--contacts N]
//
// Relations are twice and interactions ten times the contacts; a few heavy
// contacts hold thousands of interactions each. One contact in ten has its
// own cadence, three tags have a default one, and about a third of the
// contacts have a birthday (a fifth of them lunar) or an anniversary. Beside PATH it writes
// PATH.meta.json naming a typical and a heavy contact for the benchmarks.
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "db/migrations.hpp"

namespace {

// splitmix64: tiny, fixed, and the same everywhere (std distributions are not).
class Rng {
public:
    // The same seed gives the same run of numbers, because the state is a single integer and
    // nothing else feeds into a draw.
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // The state moves by an odd constant, so it passes through all 2^64 values before it
        // repeats. The shifts and multiplications below only scramble a copy, z; they are not fed
        // back.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // n must not be zero, as it is the divisor. The remainder favours small values very slightly,
    // which does not matter for n this far below 2^64.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // below(100) gives 0 to 99, so chance(30) holds for 0 to 29, and chance(0) fails whatever is
    // drawn. It uses up one draw whichever way it goes.
    bool chance(unsigned percent) { return below(100) < percent; }
    // The array's length comes from its type, so lengthening a table below also changes which
    // entry each later draw selects.
    template <class T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }

private:
    std::uint64_t state_;
};

// The last surname has two characters, so a full name is not bound to one character of surname
// plus the given name.
constexpr std::array<std::string_view, 40> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                                        "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗",
                                                        "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹",
                                                        "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "欧阳"};
constexpr std::array<std::string_view, 48> kGiven = {
    "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛", "明",
    "超", "秀", "霞", "平", "刚", "桂", "英", "华", "玉", "兰", "建", "国", "文", "辉", "力", "婷",
    "雪", "琳", "晨", "宇", "浩", "然", "思", "雨", "欣", "怡", "子", "涵", "博", "轩", "梓", "萱"};
constexpr std::array<std::string_view, 36> kFirst = {
    "Alice",  "Bob",   "Carol",  "David",  "Emma",     "Frank",  "Grace", "Henry", "Isabel",
    "Jack",   "Karen", "Liam",   "Maria",  "Noah",     "Olivia", "Peter", "Quinn", "Rachel",
    "Samuel", "Tina",  "Umar",   "Vera",   "William",  "Xavier", "Yuki",  "Zoe",   "amy",
    "ben",    "Chloé", "Dmitri", "Élodie", "François", "Günter", "Håkon", "José",  "Łukasz"};
constexpr std::array<std::string_view, 30> kLast = {
    "Smith",   "Johnson",  "Williams", "Brown",  "Jones",    "Garcia",  "Miller", "Davis",  "Rodriguez", "Martinez",
    "Wilson",  "Anderson", "Taylor",   "Thomas", "Moore",    "Jackson", "Martin", "Lee",    "O'Brien",   "Müller",
    "Schmidt", "Dubois",   "Rossi",    "Novák",  "Kowalski", "Nguyen",  "Kim",    "Tanaka", "van Dijk",  "da Silva"};
// "VIP" and "vip" are separate entries that differ only in case, so the notebook holds both
// spellings.
constexpr std::array<std::string_view, 30> kTags = {
    "朋友", "同事",    "VIP",    "客户", "家人",   "同学", "大学", "高中", "投资人", "供应商",
    "北京", "上海",    "深圳",   "杭州", "技术",   "设计", "产品", "市场", "法务",   "医生",
    "vip",  "Partner", "mentor", "golf", "读书会", "跑步", "摄影", "校友", "邻居",   "老乡"};
// Separators as people type them: plain, spaced, ideographic space, tab.
constexpr std::array<std::string_view, 8> kTagJoins = {",", ", ", " ,", " , ", ",  ", ",\u3000", "\t,", ","};
// The empty entry leaves about one contact in twelve without a company. kPositions does the same
// for one in ten, and kContents for one interaction in eight.
constexpr std::array<std::string_view, 12> kCompanies = {"腾讯",      "阿里巴巴", "字节跳动", "华为", "小米", "美团",
                                                         "Acme Corp", "Globex",   "Initech",  "百度", "京东", ""};
constexpr std::array<std::string_view, 10> kPositions = {"工程师", "经理", "总监", "设计师", "CEO",
                                                         "CTO",    "销售", "顾问", "",       "Product Manager"};
// The lines mix double and single quotes, a tab, backslashes and full-width punctuation, so notes
// contain characters that need escaping in JSON.
constexpr std::array<std::string_view, 10> kNoteLines = {"在\"技术沙龙\"上认识，聊了很久。",
                                                         "喜欢喝茶，不喝咖啡",
                                                         "Met at the \"Spring Gala\"; follow up about the contract.",
                                                         "孩子在读小学\t周末常去爬山",
                                                         "生日：3月12日",
                                                         "Prefers e-mail over calls. Path: C:\\Users\\docs",
                                                         "上次借了一本书《三体》",
                                                         "对新项目很感兴趣 — 需要再约",
                                                         "Quote: \"stay hungry\" / 'stay foolish'",
                                                         "电话常打不通，发微信"};
constexpr std::array<std::string_view, 7> kRelationTypes = {"朋友", "同事", "家人", "客户", "同学", "合作伙伴", "其他"};
constexpr std::array<std::string_view, 7> kInteractionTypes = {"见面", "电话", "消息", "邮件", "聚餐", "礼物", "其他"};
constexpr std::array<std::string_view, 8> kContents = {"讨论了下季度的合作计划",
                                                       "一起吃了午饭\n聊到新工作",
                                                       "打电话确认了\"周五\"的会议",
                                                       "Sent the proposal draft, waiting for feedback.",
                                                       "送了生日礼物：一本书",
                                                       "",
                                                       "Quick call: 15 min\nAction items: 1) pricing 2) schedule",
                                                       "微信上问候了一下"};
constexpr std::array<std::int64_t, 6> kCadenceDays = {7, 14, 30, 90, 180, 365};
constexpr std::array<std::string_view, 7> kColors = {"#007aff", "#34c759", "#ff9500", "#ff3b30",
                                                     "#af52de", "#5856d6", "#ff2d55"};

// Builds a random identifier from 128 bits, so it takes exactly two draws. The declarators run
// left to right, which fixes which draw becomes hi.
std::string uuid(Rng& rng) {
    std::uint64_t hi = rng.next(), lo = rng.next();
    // Clears bits 12 to 15 of hi and sets them to 4; they print as the first digit of the third
    // group.
    hi = (hi & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;  // version 4
    // Sets the top two bits of lo to 10, so the fourth group begins with 8, 9, a or b.
    lo = (lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;  // variant 10
    // Holds 32 hex digits, 4 hyphens and the closing zero byte.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFULL));
    return buf;
}

// Ten years, from 2016-01-01T00:00:00Z.
constexpr std::int64_t kStart = 1451606400;
// Counted as 3650 days with no leap days, so the last moment that below(kSpan) can reach is
// 2025-12-28T23:59:59.
constexpr std::int64_t kSpan = 10LL * 365 * 86400;

// Formats in UTC through gmtime_r, so the machine's time zone has no effect. micros must stay
// below 1,000,000 to fill exactly six digits; timestamp(kStart, 5) gives
// 2016-01-01T00:00:00.000005+00:00.
std::string timestamp(std::int64_t seconds, unsigned micros) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%06u+00:00", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, micros);
    return buf;
}

// The first ten characters of the timestamp are its YYYY-MM-DD part, also in UTC.
std::string day(std::int64_t seconds) { return timestamp(seconds, 0).substr(0, 10); }

// Sixty in a hundred names are Chinese, and 70% of those get a second given character: about 42%
// have two, 18% have one, and 40% are Latin. Names repeat across contacts, so only the id tells
// contacts apart.
std::string contact_name(Rng& rng) {
    std::string name;
    if (rng.chance(60)) {
        name = rng.pick(kSurnames);
        name += rng.pick(kGiven);
        if (rng.chance(70)) name += rng.pick(kGiven);
    } else {
        name = rng.pick(kFirst);
        name += ' ';
        name += rng.pick(kLast);
    }
    return name;
}

std::string contact_tags(Rng& rng) {
    // One to four tags. Each is drawn from the whole table, so the same tag can appear twice on
    // one contact.
    std::size_t n = 1 + rng.below(4);
    std::string tags;
    for (std::size_t i = 0; i < n; ++i) {
        // The separator is drawn before the tag it precedes. A plain comma stands twice among the
        // eight entries, so it comes up a quarter of the time.
        if (i) tags += rng.pick(kTagJoins);
        tags += rng.pick(kTags);
    }
    if (rng.chance(3)) tags += ",";  // a trailing comma now and then
    return tags;
}

// Three contacts in ten have no notes; the others have one to three lines. One line break in five
// is CRLF, so a single note can mix both kinds of ending.
std::string contact_notes(Rng& rng) {
    if (rng.chance(30)) return "";
    std::size_t lines = 1 + rng.below(3);
    std::string notes;
    for (std::size_t i = 0; i < lines; ++i) {
        if (i) notes += rng.chance(20) ? "\r\n" : "\n";
        notes += rng.pick(kNoteLines);
    }
    return notes;
}

std::string phone(Rng& rng) {
    if (rng.chance(15)) return "";
    char buf[24];
    // The first group is 1 followed by 30 to 89, and the others are padded to four digits, as in
    // "138 0042 0917".
    std::snprintf(buf, sizeof buf, "1%02u %04u %04u", 30 + static_cast<unsigned>(rng.below(60)),
                  static_cast<unsigned>(rng.below(10000)), static_cast<unsigned>(rng.below(10000)));
    return buf;
}

// The contact's index goes into the address, so no two non-empty addresses are equal within a run.
std::string email(Rng& rng, std::size_t i) {
    if (rng.chance(25)) return "";
    return "user" + std::to_string(i) + (rng.chance(50) ? "@example.com" : "@mail.example.cn");
}

// Owns one prepared statement for the length of a block. Each block in main ends before the
// COMMIT, so no statement is left open when the connection closes; sqlite3_close refuses to close
// while one is.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
    }
    ~Stmt() { sqlite3_finalize(s); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes. Most callers pass a temporary string that is
    // gone by the time run() steps the statement. Parameters count from 1, and an empty string is
    // stored as empty text, not as NULL.
    void text(int i, std::string_view v) {
        sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void run(sqlite3* db) {
        if (sqlite3_step(s) != SQLITE_DONE) {
            std::fprintf(stderr, "insert failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        // A reset makes the statement ready for the next row but keeps its bindings. Every
        // parameter must therefore be bound again for each row, or the previous row's value goes
        // in.
        sqlite3_reset(s);
    }
};

// Runs all the statements in the string in order and stops at the first that fails, which ends the
// program.
void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, err ? err : "?");
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH [--contacts N]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    std::size_t contacts = 100000;
    // Reads options as name and value pairs. Unknown names are passed over along with their value,
    // a name without a value is ignored, and a repeated --contacts takes the last one.
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::string_view(argv[i]) == "--contacts") contacts = std::strtoull(argv[i + 1], nullptr, 10);
    }
    // Both counts follow from the contacts: the default 100,000 gives 200,000 relations and
    // 1,000,000 interactions. The interaction loop needs more than five contacts, since it sets
    // the first five apart and draws from the rest.
    const std::size_t relations = contacts * 2;
    const std::size_t interactions = contacts * 10;

    // All work goes into a file beside PATH that is renamed at the very end, so an aborted run
    // does not leave a half-filled notebook under the real name. Leftovers of such a run are
    // removed first, along with their side files, which must not be paired with a new database.
    const std::string partial = path + ".partial";
    std::filesystem::remove(partial);
    std::filesystem::remove(partial + "-wal");
    std::filesystem::remove(partial + "-shm");
    sqlite3* db = nullptr;
    if (sqlite3_open(partial.c_str(), &db) != SQLITE_OK) return 1;
    if (auto made = kinloom::db::migrate(db); !made) {  // the real schema
        std::fprintf(stderr, "schema failed: %s\n", made.error().diagnostic().c_str());
        return 1;
    }
    exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144; BEGIN");

    // All the tables down to interactions share this one stream. Adding, removing or moving a
    // single draw changes every value after it.
    Rng rng(0x6B696E6C6F6F6DULL);  // fixed seed
    // Ids stay in memory in insertion order, since later tables pick contacts by index and the
    // metadata names the first and the last.
    std::vector<std::string> ids;
    ids.reserve(contacts);
    {
        Stmt insert(db,
                    "INSERT INTO contacts (id, name, phone, email, company, position, tags, notes, avatar_color, "
                    "created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
        for (std::size_t i = 0; i < contacts; ++i) {
            ids.push_back(uuid(rng));
            std::int64_t created = kStart + static_cast<std::int64_t>(rng.below(kSpan));
            // Up to 30 days after creation, so an update can fall past the end of the ten years.
            std::int64_t updated = created + static_cast<std::int64_t>(rng.below(86400 * 30));
            insert.text(1, ids.back());
            insert.text(2, contact_name(rng));
            insert.text(3, phone(rng));
            insert.text(4, email(rng, i));
            insert.text(5, rng.pick(kCompanies));
            insert.text(6, rng.pick(kPositions));
            // One contact in ten has no tags. contact_tags is called only for the others, so the
            // number of draws differs from row to row.
            insert.text(7, rng.chance(10) ? std::string() : contact_tags(rng));
            insert.text(8, contact_notes(rng));
            insert.text(9, rng.pick(kColors));
            insert.text(10, timestamp(created, static_cast<unsigned>(rng.below(1000000))));
            insert.text(11, timestamp(updated, static_cast<unsigned>(rng.below(1000000))));
            insert.run(db);
        }
    }
    {
        Stmt insert(db,
                    "INSERT INTO relations (id, from_contact_id, to_contact_id, relation_type, label, notes, "
                    "created_at) VALUES (?1,?2,?3,?4,?5,?6,?7)");
        for (std::size_t i = 0; i < relations; ++i) {
            insert.text(1, uuid(rng));
            // Both ends are drawn independently from all contacts, so a relation can join a
            // contact to itself and a pair can occur more than once.
            insert.text(2, ids[rng.below(contacts)]);
            insert.text(3, ids[rng.below(contacts)]);
            insert.text(4, rng.pick(kRelationTypes));
            insert.text(5, rng.chance(30) ? "大学室友" : "");
            insert.text(6, rng.chance(20) ? std::string(rng.pick(kNoteLines)) : std::string());
            insert.text(7, timestamp(kStart + static_cast<std::int64_t>(rng.below(kSpan)),
                                     static_cast<unsigned>(rng.below(1000000))));
            insert.run(db);
        }
    }
    // A few heavy contacts (the first five) hold 5% of the log between them.
    const std::size_t heavy_count = 5;
    // With the default size this is 1,000,000 / 20 = 50,000 rows, or 10,000 for each of the five.
    const std::size_t heavy_share = interactions / 20;
    {
        Stmt insert(db,
                    "INSERT INTO interactions (id, contact_id, interaction_type, content, date, created_at) "
                    "VALUES (?1,?2,?3,?4,?5,?6)");
        for (std::size_t i = 0; i < interactions; ++i) {
            // The first heavy_share rows go round the five heavy contacts in turn. Later rows draw
            // only from the others, so the heavy totals do not depend on chance. By default the
            // remaining 950,000 rows average about 9.5 per contact.
            const std::string& contact =
                i < heavy_share ? ids[i % heavy_count] : ids[heavy_count + rng.below(contacts - heavy_count)];
            std::int64_t when = kStart + static_cast<std::int64_t>(rng.below(kSpan));
            // Logged up to an hour after the event, so an interaction late in the evening can have
            // a creation time on the day after its date.
            std::string created =
                timestamp(when + static_cast<std::int64_t>(rng.below(3600)), static_cast<unsigned>(rng.below(1000000)));
            insert.text(1, uuid(rng));
            insert.text(2, contact);
            insert.text(3, rng.pick(kInteractionTypes));
            insert.text(4, rng.pick(kContents));
            // Mostly the document's calendar dates; some entries were logged without one.
            insert.text(5, rng.chance(5) ? created : day(when));
            insert.text(6, created);
            insert.run(db);
        }
    }
    // Keeping in touch, drawn from a generator of its own so that the rows
    // above stay what they were.
    Rng dated(0x6461746573ULL);
    {
        Stmt insert(db, "INSERT INTO contact_cadence (contact_id, days, set_on) VALUES (?1,?2,?3)");
        for (const std::string& id : ids) {
            if (!dated.chance(10)) continue;
            insert.text(1, id);
            // Bound as an integer directly, since text() would hand SQLite a string.
            sqlite3_bind_int64(insert.s, 2, dated.pick(kCadenceDays));
            insert.text(3, day(kStart + static_cast<std::int64_t>(dated.below(kSpan))));
            insert.run(db);
        }
        // These tags are spelled exactly as in kTags, so contacts carry them. The rows are
        // constants and take no draws.
        exec(db,
             "INSERT INTO tag_cadence (tag, days, set_on) VALUES ('朋友', 30, '2024-01-01'), "
             "('客户', 14, '2025-06-01'), ('家人', 7, '2023-03-15')");
    }
    {
        Stmt insert(db,
                    "INSERT INTO contact_dates (id, contact_id, label, month, day, year, lunar, leap_month, "
                    "created_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
        for (const std::string& id : ids) {
            // Both draws happen before either is used, so each contact spends two here whatever
            // the outcome. Together they give 30% + 5% - 1.5%, about a third of contacts with at
            // least one date.
            const bool birthday = dated.chance(30);
            const bool anniversary = dated.chance(5);
            for (int k = 0; k < 2; ++k) {
                if (!(k == 0 ? birthday : anniversary)) continue;
                // Only the first pass, the birthday, draws for the lunar calendar; the anniversary
                // pass stops at k == 0 and uses no draw.
                const bool lunar = k == 0 && dated.chance(20);
                const int month = 1 + static_cast<int>(dated.below(12));
                // Day 29 at most: valid in every month of either calendar.
                const int mday = 1 + static_cast<int>(dated.below(29));
                insert.text(1, uuid(dated));
                insert.text(2, id);
                insert.text(3, k == 0 ? "生日" : "结婚纪念日");
                sqlite3_bind_int(insert.s, 4, month);
                sqlite3_bind_int(insert.s, 5, mday);
                const bool with_year = dated.chance(50);
                // Birthdays fall in 1950 to 1989 and anniversaries in 1985 to 2024. Without a
                // year, NULL must be bound explicitly, as the statement still holds the previous
                // row's year.
                if (with_year)
                    sqlite3_bind_int(insert.s, 6, (k == 0 ? 1950 : 1985) + static_cast<int>(dated.below(40)));
                else
                    sqlite3_bind_null(insert.s, 6);
                sqlite3_bind_int(insert.s, 7, lunar ? 1 : 0);
                // A leap month only without a year (then no year need have it),
                // and only of a month that some year of the table has as leap.
                const bool leap = lunar && !with_year && month >= 2 && month <= 11 && dated.chance(5);
                // Rare on purpose of the conditions above: 20% lunar, half without a year, ten
                // months of twelve, then 5%, which is about 125 of the 30,000 birthdays at the
                // default size.
                sqlite3_bind_int(insert.s, 8, leap ? 1 : 0);
                insert.text(9, timestamp(kStart + static_cast<std::int64_t>(dated.below(kSpan)), 0));
                insert.run(db);
            }
        }
    }
    // The switch to WAL has to follow the COMMIT, as SQLite refuses it inside a transaction. The
    // mode is kept in the file, so later connections open it in WAL too.
    exec(db, "COMMIT; PRAGMA journal_mode=WAL");
    // Closing the last connection folds the log back into the database and removes the side files,
    // so renaming one file moves the whole store.
    sqlite3_close(db);

    // A typical contact: the last one, holding about ten interactions.
    std::ofstream(path + ".meta.json") << "{\"typical_contact\":\"" << ids.back() << "\",\"heavy_contact\":\"" << ids[0]
                                       << "\",\"heavy_interactions\":" << heavy_share / heavy_count << "}\n";
    // Comes last, after the metadata is written. Both names are in the same directory, so the
    // rename replaces an older notebook in one step.
    std::filesystem::rename(partial, path);
    return 0;
}
