// search_all: contacts by one rule (the table of cases the document's tests
// read too); interactions by the pairs' index from two characters and the
// trigram index from three, both kept right by the triggers.
#include "db/search.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/migrations.hpp"
#include "support/rows.hpp"
#include "support/temp_store.hpp"
#include "vault/age.hpp"

namespace kinloom::testing {
namespace {

using nlohmann::json;

// Every test starts with an unlocked store, as search_all is refused on a locked one. The helpers
// write and search through the program's commands rather than SQL, so the tests cover the path
// from the request's JSON to the reply; tests that need a change made behind the commands use exec
// or a connection of their own.
class SearchTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        unlock_directly();
    }

    // Pinyin is saved only when full is given; initials passed alone are ignored. The braces
    // around item make "items" an array of one.
    std::string contact(const std::string& name, const std::string& full = "", const std::string& initials = "",
                        const std::string& company = "", const std::string& tags = "") {
        json req = {{"name", name}, {"company", company}, {"tags", tags}};
        std::string id = ok("create_contact", json{{"req", req}}.dump())["id"];
        if (!full.empty()) {
            json item = {{"contact_id", id}, {"full", full}, {"initials", initials}, {"corrected", false}};
            ok("save_pinyin", json{{"items", {item}}}.dump());
        }
        return id;
    }

    std::string interaction(const std::string& contact_id, const std::string& content, const std::string& date) {
        json req = {{"contact_id", contact_id}, {"content", content}, {"date", date}};
        return ok("create_interaction", json{{"req", req}}.dump())["id"];
    }

    // Building the request with json escapes quotes, NULs and other special characters, so the
    // query arrives exactly as the test wrote it.
    json search(const std::string& query) { return ok("search_all", json{{"query", query}}.dump()); }

    // FTS5's own check of both contents indexes against the interactions.
    void expect_indexes_sound() {
        db().with_connection([](sqlite3* conn) {
            for (const char* index : {"interactions_fts", "interactions_pairs"}) {
                // Inserting into the column named after the table is FTS5's way of taking a
                // command and adds no row. The rank of 1 asks it to compare an external-content
                // index with its content table as well as checking the index's own structure; a
                // mismatch comes back as an error code.
                const std::string sql =
                    std::string("INSERT INTO ") + index + "(" + index + ", rank) VALUES ('integrity-check', 1)";
                EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                    << index << ": " << sqlite3_errmsg(conn);
            }
        });
    }

    std::vector<std::string> names(const std::string& query) {
        std::vector<std::string> out;
        // The reply is kept in a variable because the loop would otherwise walk an array inside a
        // temporary already destroyed.
        const json reply = search(query);
        for (const auto& c : reply["contacts"]) out.push_back(c["name"]);
        return out;
    }

    std::vector<std::string> contents(const std::string& query) {
        std::vector<std::string> out;
        const json reply = search(query);
        for (const auto& i : reply["interactions"]) out.push_back(i["content"]);
        return out;
    }
};

TEST(PinyinMatchTest, ReadsTheQueryAsSyllablePrefixes) {
    struct Case {
        const char* full;
        const char* query;
        bool matches;
    };
    // A match starts at the beginning of some syllable, and each syllable used gives one or more
    // of its first letters. So "zsan" is z from zhang and then san, and "san" starts at the second
    // syllable. "angsan" starts inside a syllable, "sz" has them in the wrong order, and
    // "zhangsanx" has a letter left over. "xian" fits both one syllable and the two of "xi an". An
    // empty query or empty pinyin matches nothing.
    const Case cases[] = {
        {"zhang san", "zhangsan", true}, {"zhang san", "zs", true},         {"zhang san", "zhangs", true},
        {"zhang san", "zsan", true},     {"zhang san", "san", true},        {"zhang san", "z", true},
        {"zhang san", "angsan", false},  {"zhang san", "zhangsanx", false}, {"zhang san", "sz", false},
        {"ou yang feng", "oyf", true},   {"ou yang feng", "ouyang", true},  {"ou yang feng", "yangf", true},
        {"lv xiao", "lvx", true},        {"xi an", "xian", true},           {"xian", "xian", true},
        {"john smith", "js", true},      {"john smith", "johns", true},     {"", "z", false},
        {"zhang san", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(db::pinyin_matches(c.full, c.query), c.matches) << c.full << " / " << c.query;
}

TEST(PinyinMatchTest, LongQueriesAreReadTheSameWay) {
    std::string full, query;
    // Builds 70 syllables "ba" and a query of 70 letters b, so that each letter uses up one
    // syllable. One more b finds no syllable left, and a leading a fits none. In the last check
    // "ba" takes the first syllable whole and the other 68 letters take the next 68, leaving one
    // syllable unused, which is allowed.
    for (int i = 0; i < 70; ++i) {
        full += i ? " ba" : "ba";
        query += "b";
    }
    EXPECT_TRUE(db::pinyin_matches(full, query));
    EXPECT_TRUE(db::pinyin_matches(full, query.substr(0, 63)));
    EXPECT_FALSE(db::pinyin_matches(full, "a" + query.substr(1)));
    EXPECT_FALSE(db::pinyin_matches(full, query + "b"));
    EXPECT_TRUE(db::pinyin_matches(full, "ba" + query.substr(2)));
}

TEST(PinyinMatchTest, TheQueryIsReadWithoutSpacesCaseAndWithVForU) {
    // Spaces are removed, not kept as syllable marks, which is why the cases above write their
    // queries as one run of small letters.
    EXPECT_EQ(db::pinyin_query("Zhang San"), "zhangsan");
    EXPECT_EQ(db::pinyin_query("LÜ"), "lv");
    EXPECT_EQ(db::pinyin_query("lü xiao"), "lvxiao");
}

// The notebook and the queries of tests/data/search/contacts.json, which the
// contacts page's filter runs too.
TEST_F(SearchTest, ContactsMatchAsTheSharedTableOfCasesSays) {
    std::ifstream in(std::string(KINLOOM_TEST_DATA) + "/search/contacts.json");
    ASSERT_TRUE(in);
    const json table = json::parse(in);
    std::map<std::string, std::string> named;  // the store's id -> the table's
    for (const json& c : table["notebook"]) {
        // Only the name is always sent; the other fields go in when the table has them, so a
        // missing one is left out of the request instead of being sent as null.
        json req = {{"name", c["name"]}};
        for (const char* field : {"company", "position", "tags", "phone", "email"})
            if (c.contains(field)) req[field] = c[field];
        const std::string id = ok("create_contact", json{{"req", req}}.dump())["id"];
        named[id] = c["id"].get<std::string>();
        // A reading given by the table is saved as a corrected one. Contacts without it are
        // matched by the reading the core works out from the name.
        if (c.contains("pinyin")) {
            json item = {{"contact_id", id}, {"full", c["pinyin"]}, {"initials", ""}, {"corrected", true}};
            ok("save_pinyin", json{{"items", {item}}}.dump());
        }
    }
    for (const json& c : table["cases"]) {
        std::vector<std::string> found;
        const json reply = search(c["query"].get<std::string>());
        // An id that is not in the map would give an empty string here, which then shows up as a
        // difference from the expected list.
        for (const json& hit : reply["contacts"]) found.push_back(named[hit["id"].get<std::string>()]);
        auto expected = c["expected"].get<std::vector<std::string>>();
        // Both sides are sorted because the table says which contacts match, not in what order;
        // the order has its own tests.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c["query"] << ": " << c["about"];
    }
}

// Made by any path (here kinloom-cmd's, the import), a contact is found by
// its pinyin at once, with no window to compute it.
TEST_F(SearchTest, PinyinNeedsNoWindow) {
    ok("import_records", R"({"data":{"contacts":[{"name":"欧阳修"},{"name":"曾国藩"}]}})");
    EXPECT_EQ(names("oyx"), (std::vector<std::string>{"欧阳修"}));
    // 曾 is read zeng as a surname and ceng elsewhere, so this query is found only if the name's
    // first character gets its surname reading.
    EXPECT_EQ(names("zenggf"), (std::vector<std::string>{"曾国藩"}));
    // No row was saved, so the two matches above came from readings computed by the core and not
    // from stored ones.
    EXPECT_EQ(count("contact_pinyin"), 0);
}

TEST_F(SearchTest, ContactsComeInTheContactsPagesOrder) {
    contact("张三", "", "", "字节");
    contact("李四", "", "", "张氏公司");
    contact("王五", "", "", "", "张家人");
    contact("Zed");
    std::vector<std::string> expected;
    // 张 is found in a name, a company and a tag, once each. The expected order is taken from
    // get_contacts itself, less the one contact that does not match, so the test stays right if
    // the page's order changes.
    for (const auto& c : ok("get_contacts"))
        if (c["name"] != "Zed") expected.push_back(c["name"]);
    EXPECT_EQ(names("张"), expected);
}

// The contacts are held between keystrokes; every change, by this program or
// by another connection to the same file, is seen by the next search.
TEST_F(SearchTest, EveryChangeIsSeenByTheNextSearch) {
    const std::string a = contact("张三");
    EXPECT_EQ(names("张"), (std::vector<std::string>{"张三"}));
    ok("save_pinyin",
       json{{"items", {{{"contact_id", a}, {"full", "zhang san"}, {"initials", "zs"}, {"corrected", false}}}}}.dump());
    EXPECT_EQ(names("zs"), (std::vector<std::string>{"张三"}));

    // A second connection stands for another program. Its row does not pass through this program's
    // commands, so nothing here announces the change; the next search has to notice by itself that
    // the contacts it holds are out of date.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("kinloom.db").c_str(), &other), SQLITE_OK);
    testing::apply_test_key(other);
    // The values are SQL literals, hence the single quotes inside the strings.
    const std::string row =
        contact_row({{"id", "'c2'"}, {"name", "'张四'"}, {"created_at", "'t'"}, {"updated_at", "'t'"}});
    ASSERT_EQ(sqlite3_exec(other, row.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(names("张"), (std::vector<std::string>{"张三", "张四"}));

    // A renamed contact is read by its new name, whatever pinyin was saved for the old one.
    ok("update_contact", json{{"req", {{"id", a}, {"name", "李三"}}}}.dump());
    EXPECT_EQ(names("张"), (std::vector<std::string>{"张四"}));
    // 张四 has no saved pinyin and is found by its computed reading, zhang si. The saved "zhang san"
    // no longer counts for the renamed contact, which now answers to "ls" for li san.
    EXPECT_EQ(names("zs"), (std::vector<std::string>{"张四"}));
    EXPECT_EQ(names("ls"), (std::vector<std::string>{"李三"}));
    ok("delete_contact", json{{"id", a}}.dump());
    EXPECT_EQ(names("ls"), std::vector<std::string>{});

    // Locking must also close off the contacts held from earlier searches: the query that just
    // worked is refused until the store is unlocked again.
    ok("lock");
    EXPECT_FALSE(call("search_all", R"({"query":"张"})").ok);
    unlock_directly();
    EXPECT_EQ(names("张"), (std::vector<std::string>{"张四"}));
}

// The box takes 200 characters; the core refuses more, however the text came,
// and a NUL (where SQLite's full-text query would end) is refused by name.
TEST_F(SearchTest, AQueryIsAtMostTwoHundredCharactersAndHasNoNul) {
    contact("张三", "", "", "");
    std::string longest;
    // Each 张 takes 3 bytes in UTF-8, so this query is 600 bytes long and still accepted: the limit
    // counts characters, not bytes. One more character of either kind is refused.
    for (int i = 0; i < 200; ++i) longest += "张";
    EXPECT_EQ(search(longest)["contacts"], json::array());
    EXPECT_EQ(search(std::string(200, 'z'))["contacts"], json::array());
    for (const std::string& query : {longest + "张", std::string(201, 'z'), std::string(1 << 20, 'x')})
        EXPECT_EQ(err("search_all", json{{"query", query}}.dump()), "搜索内容不能超过 200 个字符");
    // The lengths are given because a string made from the bare literal would end at the NUL. In
    // bytes they are 3 + 1 + 3 = 7, then 1, then 9 + 1 = 10, so a NUL is tried in the middle,
    // alone and at the end.
    for (const std::string& query : {std::string("张\0三", 7), std::string("\0", 1), std::string("聊了聊\0", 10)})
        EXPECT_EQ(err("search_all", json{{"query", query}}.dump()), "搜索内容不能包含空字符");
    EXPECT_EQ(names("张三"), std::vector<std::string>{"张三"});
}

TEST_F(SearchTest, ContactsComeInExactlyTheContactsPagesOrder) {
    // Mixes letter case, a space, Chinese names and the name "a" twice. All nine share a company,
    // so one query finds them all; ids are compared because names could not tell the two "a"
    // contacts apart.
    for (const char* name : {"b", "张三", "B", "a", "李", "a", "ab", "A b", "张"}) contact(name, "", "", "同一家公司");
    std::vector<std::string> listed;
    for (const auto& c : ok("get_contacts")) listed.push_back(c["id"]);
    std::vector<std::string> found;
    const json reply = search("同一家");
    for (const auto& c : reply["contacts"]) found.push_back(c["id"]);
    EXPECT_EQ(found, listed);
}

TEST_F(SearchTest, TheCorrectedPinyinIsTheOneSearched) {
    std::string id = contact("曾军", "ceng jun", "cj");
    // The second save replaces the first row for the contact instead of adding one, and the
    // reading is stored in small letters. After it the old initials "cj" find nothing.
    ok("save_pinyin",
       json{{"items", {{{"contact_id", id}, {"full", "Zeng Jun"}, {"initials", "ZJ"}, {"corrected", true}}}}}.dump());
    EXPECT_EQ(names("zj"), (std::vector<std::string>{"曾军"}));
    EXPECT_EQ(names("cj"), (std::vector<std::string>{}));
    auto stored = ok("get_pinyin");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], (json{{"contact_id", id}, {"full", "zeng jun"}, {"initials", "zj"}, {"corrected", true}}));
}

TEST_F(SearchTest, AtMostFiftyOfEach) {
    std::string id = contact("张一");
    for (int i = 0; i < 60; ++i) {
        contact("张" + std::to_string(100 + i));
        interaction(id, "开会讨论 " + std::to_string(i), "2026-01-01");
    }
    // 61 contacts (张一 and the 60 made in the loop) and 60 interactions match, and each list is cut
    // to 50 on its own.
    auto reply = search("开会讨");
    EXPECT_EQ(reply["interactions"].size(), 50u);
    EXPECT_EQ(search("张")["contacts"].size(), 50u);
}

TEST_F(SearchTest, InteractionsMatchWordsOfTheirContentsLatestFirst) {
    std::string a = contact("甲");
    interaction(a, "在北京开会讨论项目", "2026-01-02");
    interaction(a, "Lunch with Anna", "2026-03-01");
    interaction(a, "北京烤鸭很好吃", "2026-02-01");
    interaction(a, "say \"hi\" there", "2026-02-02");
    EXPECT_EQ(contents("北"), (std::vector<std::string>{}));  // one character: contents are not searched
    EXPECT_EQ(contents("北京"), (std::vector<std::string>{"北京烤鸭很好吃", "在北京开会讨论项目"}));
    // Spaces around the query are dropped, but one inside it counts: "h w" further down matches
    // across the gap in "Lunch with".
    EXPECT_EQ(contents(" 北京 "), (std::vector<std::string>{"北京烤鸭很好吃", "在北京开会讨论项目"}));
    EXPECT_EQ(contents("AN"), (std::vector<std::string>{"Lunch with Anna"}));
    // Full-width letters are read as their ordinary forms.
    EXPECT_EQ(contents("ｈｉ"), (std::vector<std::string>{"say \"hi\" there"}));
    // The characters must stand next to each other. The content has h, i and a quote in that
    // order, so "i" with the quote is found and "h" with the quote is not; in the same way 京开 is
    // found and 京会 is not. Quotes are searched as plain text and do not act as query syntax.
    EXPECT_EQ(contents("h\""), (std::vector<std::string>{}));
    EXPECT_EQ(contents("i\""), (std::vector<std::string>{"say \"hi\" there"}));
    EXPECT_EQ(contents("京开"), (std::vector<std::string>{"在北京开会讨论项目"}));
    EXPECT_EQ(contents("京会"), (std::vector<std::string>{}));
    EXPECT_EQ(contents("北京烤"), (std::vector<std::string>{"北京烤鸭很好吃"}));
    EXPECT_EQ(contents("开会讨论"), (std::vector<std::string>{"在北京开会讨论项目"}));
    EXPECT_EQ(contents("lunch"), (std::vector<std::string>{"Lunch with Anna"}));
    EXPECT_EQ(contents("ANNA"), (std::vector<std::string>{"Lunch with Anna"}));
    EXPECT_EQ(contents("\"hi\""), (std::vector<std::string>{"say \"hi\" there"}));
    EXPECT_EQ(contents("h w"), (std::vector<std::string>{"Lunch with Anna"}));
    EXPECT_EQ(search("")["interactions"], json::array());
    // Latest date first.
    interaction(a, "北京烤鸭又吃了", "2026-05-01");
    EXPECT_EQ(contents("北京烤"), (std::vector<std::string>{"北京烤鸭又吃了", "北京烤鸭很好吃"}));
    // The reply carries whole interactions.
    auto hit = search("Lunch")["interactions"][0];
    EXPECT_EQ(hit["contact_id"], a);
    EXPECT_EQ(hit["date"], "2026-03-01");
}

// A text found in thousands of interactions takes another way than a rare
// one; both give the newest fifty.
// Dates as the program writes them (a day, a timestamp), of other forms,
// many on one day, and some changed later: always the newest fifty by date.
TEST_F(SearchTest, CommonAndRareTextsBothGiveTheNewestFifty) {
    std::string a = contact("甲");
    // Of the 3000 rows, the 30 multiples of 100 are rare topics, the other 1470 even ones weekly
    // meetings and the 1500 odd ones meals. In SQLite's default text order 昨天 sorts above every
    // date that starts with a digit, '2026/05/01' above '2026-12-31' because '/' follows '-', and
    // the empty string below them all.
    exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO interactions (id, contact_id, interaction_type, content, date, created_at) "
        "SELECT 'x' || i, '" +
        a +
        "', '见面', CASE WHEN i % 100 = 0 THEN 'Rare Topic ' || i "
        "WHEN i % 2 = 0 THEN '每周例会 Weekly Sync' ELSE '吃饭' END, "
        "CASE i % 9 WHEN 0 THEN '2026-12-31T0' || (i % 10) || ':00:00+00:00' "
        "WHEN 1 THEN CASE i % 4 WHEN 0 THEN '2026/05/01' WHEN 1 THEN '昨天' WHEN 2 THEN '2026-1-5' ELSE '' END "
        "ELSE printf('2026-%02d-%02d', i % 12 + 1, i % 28 + 1) END, "
        "'2026-01-01' FROM n");
    // Moves rows after they were indexed: x2 is a weekly meeting, x100 and x2000 are rare topics.
    // A search that relied on the order of insertion, or on the dates as first written, would put
    // them in the wrong place.
    exec("UPDATE interactions SET date = '2027-01-01' WHERE id IN ('x2', 'x100', 'x2000')");
    exec("UPDATE interactions SET date = '2016-01-01' WHERE id IN ('x1800', 'x1900')");
    for (const std::string query : {"weekly sync", "每周例", "rare topic", "吃饭了", "吃饭", "例会", "RA", "饭了"}) {
        std::vector<std::string> expected;
        db().with_connection([&](sqlite3* conn) {
            sqlite3_stmt* stmt = nullptr;
            // The expected answer comes from a plain scan that uses neither index. Many rows share
            // a date, so the rowid has to settle ties; without it the cut at 50 could fall
            // anywhere among equal dates and the lists could not be compared.
            sqlite3_prepare_v2(conn,
                               "SELECT id FROM interactions WHERE instr(lower(content), lower(?1)) "
                               "ORDER BY date DESC, rowid DESC LIMIT 50",
                               -1, &stmt, nullptr);
            sqlite3_bind_text(stmt, 1, query.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(stmt) == SQLITE_ROW)
                expected.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        });
        std::vector<std::string> found;
        const json reply = search(query);
        for (const auto& i : reply["interactions"]) found.push_back(i["id"]);
        EXPECT_EQ(found, expected) << query;
        // Fixed sizes guard against both lists being wrong in the same way, for instance both
        // empty. 吃饭了 and 饭了 occur in no row, while "RA" is found in "Rare", so it gives the same
        // 30 rows as "rare topic".
        const bool none = query == "吃饭了" || query == "饭了";
        EXPECT_EQ(found.size(), none ? 0u : query == "rare topic" || query == "RA" ? 30u : 50u) << query;
    }
}

TEST_F(SearchTest, TheIndexFollowsEditsDeletesAndAContactsCascade) {
    std::string a = contact("甲");
    std::string b = contact("乙");
    std::string first = interaction(a, "周末去爬山", "2026-01-01");
    interaction(b, "周末去看海", "2026-01-02");
    // Three characters ask the trigram index and two ask the pairs' index, so the searches below
    // use texts of both lengths to see that neither is left behind.
    EXPECT_EQ(contents("周末去").size(), 2u);

    EXPECT_EQ(contents("爬山"), (std::vector<std::string>{"周末去爬山"}));
    EXPECT_EQ(contents("周末").size(), 2u);

    // Plain SQL goes round the program's commands, so only the triggers can bring the indexes up
    // to date. The old text must go as well as the new one come in.
    exec("UPDATE interactions SET content = '改成游泳' WHERE id = '" + first + "'");
    EXPECT_EQ(contents("爬山"), (std::vector<std::string>{}));
    EXPECT_EQ(contents("游泳"), (std::vector<std::string>{"改成游泳"}));
    EXPECT_EQ(contents("周末去"), (std::vector<std::string>{"周末去看海"}));
    EXPECT_EQ(contents("改成游"), (std::vector<std::string>{"改成游泳"}));

    // A change that leaves the content alone must not lose its index entry.
    exec("UPDATE interactions SET date = '2025-01-01' WHERE id = '" + first + "'");
    EXPECT_EQ(contents("游泳"), (std::vector<std::string>{"改成游泳"}));

    ok("delete_interaction", json{{"id", first}}.dump());
    EXPECT_EQ(contents("改成游"), (std::vector<std::string>{}));
    EXPECT_EQ(contents("游泳"), (std::vector<std::string>{}));

    // The interaction is never deleted by name here; it goes with its contact, and its index
    // entries must go too.
    ok("delete_contact", json{{"id", b}}.dump());
    EXPECT_EQ(contents("周末去"), (std::vector<std::string>{}));
    EXPECT_EQ(contents("看海"), (std::vector<std::string>{}));

    ok("import_records",
       json{{"data",
             {{"contacts", {{{"id", "c"}, {"name", "丙"}}}},
              {"interactions", {{{"contact_id", "c"}, {"content", "一起爬山"}, {"date", "2026-02-01"}}}}}}}
           .dump());
    EXPECT_EQ(contents("爬山"), (std::vector<std::string>{"一起爬山"}));
    // Run last, after inserts, edits, deletes and an import, to catch entries that no longer fit
    // the interactions but that none of the searches above happened to ask for.
    expect_indexes_sound();
}

// A restored backup brings its own contents, and the index with them.
TEST_F(SearchTest, ARestoredNotebookIsSearchedAsItWas) {
    ok("setup_master_password", R"({"password":"主密码"})");
    std::string a = contact("甲");
    interaction(a, "周末去爬山", "2026-01-01");
    const std::string backup = dir.file("b.age");
    ok("backup_store", json{{"path", backup}, {"passphrase", "口令"}}.dump());
    ok("delete_contact", json{{"id", a}}.dump());
    // Made after the backup, so this interaction must be gone once the backup is restored.
    interaction(contact("乙"), "一起吃饭", "2026-01-02");
    EXPECT_EQ(contents("爬山"), (std::vector<std::string>{}));
    ok("restore_store", json{{"path", backup}, {"passphrase", "口令"}}.dump());
    // The passphrase only opens the backup file. The restored store then has to be unlocked with
    // the master password it had when it was backed up.
    ok("unlock", R"({"password":"主密码"})");
    EXPECT_EQ(contents("爬山"), (std::vector<std::string>{"周末去爬山"}));
    EXPECT_EQ(contents("吃饭"), (std::vector<std::string>{}));
    expect_indexes_sound();
}

// A backup made before the pairs' index existed gets it on the way in.
TEST_F(SearchTest, ABackupFromBeforeThePairsIndexIsSearchedByTwoCharacters) {
    ok("setup_master_password", R"({"password":"主密码"})");
    interaction(contact("甲"), "周末去爬山", "2026-01-01");
    const std::string backup = dir.file("b.age"), plain = dir.file("plain.db"), older = dir.file("older.age");
    ok("backup_store", json{{"path", backup}, {"passphrase", "口令"}}.dump());
    {
        // Turns the backup into a plain SQLite file, which can be changed with ordinary SQL and
        // then encrypted again as an older backup.
        const int in = ::open(backup.c_str(), O_RDONLY), out = ::open(plain.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_TRUE(vault::age::decrypt(in, out, "口令"));
        ::close(in);
        ::close(out);
    }
    int step = 0;
    // Finds the step by looking for the table's name in its SQL, so no version number is written
    // into the test. If several steps name the table, the last one's version is kept.
    for (const auto& m : db::migrations())
        if (std::string_view(m.sql).find("interactions_pairs") != std::string_view::npos) step = m.version;
    sqlite3* conn = nullptr;
    ASSERT_EQ(sqlite3_open(plain.c_str(), &conn), SQLITE_OK);
    // The triggers are dropped by name because SQLite would not remove them with the index: they
    // belong to another table, as a virtual table cannot have triggers. Setting the version one
    // below the step makes the restore run that step again.
    const std::string older_schema =
        "DROP TRIGGER interactions_pairs_insert; DROP TRIGGER interactions_pairs_delete; "
        "DROP TRIGGER interactions_pairs_update; DROP TABLE interactions_pairs; PRAGMA user_version = " +
        std::to_string(step - 1);
    EXPECT_EQ(sqlite3_exec(conn, older_schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(conn);
    {
        const int in = ::open(plain.c_str(), O_RDONLY), out = ::open(older.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_TRUE(vault::age::encrypt(in, out, "口令", 10));
        ::close(in);
        ::close(out);
    }
    // Empties the live store, so a match after the restore can only come from the backup.
    exec("DELETE FROM interactions");
    ok("restore_store", json{{"path", older}, {"passphrase", "口令"}}.dump());
    ok("unlock", R"({"password":"主密码"})");
    EXPECT_EQ(contents("爬山"), (std::vector<std::string>{"周末去爬山"}));
    expect_indexes_sound();
}

TEST_F(SearchTest, PinyinGoesWithItsContact) {
    std::string id = contact("张三", "zhang san", "zs");
    ok("delete_contact", json{{"id", id}}.dump());
    EXPECT_EQ(count("contact_pinyin"), 0);
}

TEST_F(SearchTest, SavingPinyinIsAllOrNothingAndSkipsContactsGoneMeanwhile) {
    std::string id = contact("张三");
    // A contact that no longer exists is not an error: the save succeeds and writes nothing.
    ok("save_pinyin",
       json{{"items", {{{"contact_id", "gone"}, {"full", "x"}, {"initials", "x"}, {"corrected", false}}}}}.dump());
    EXPECT_EQ(count("contact_pinyin"), 0);
    // The first item is valid and the second lacks "full". The error names the missing field, and
    // the count of 0 after it shows that the valid item was not kept either.
    std::string error =
        err("save_pinyin", json{{"items",
                                 {{{"contact_id", id}, {"full", "zhang san"}, {"initials", "zs"}, {"corrected", false}},
                                  {{"contact_id", id}}}}}
                               .dump());
    EXPECT_NE(error.find("full"), std::string::npos) << error;
    EXPECT_EQ(count("contact_pinyin"), 0);
    EXPECT_NE(err("save_pinyin", R"({"items":{}})").find("items"), std::string::npos);
}

}  // namespace
}  // namespace kinloom::testing
