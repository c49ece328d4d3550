#include "search.hpp"

#include <array>
#include <vector>

#include "../records.hpp"
#include "pinyin.hpp"
#include "rows.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

// Contacts in get_contacts' order: by name, ties as the name index holds them.
constexpr std::string_view kSelectMatchingContacts =
    "SELECT c.id, c.name FROM contacts c LEFT JOIN contact_pinyin p ON p.contact_id = c.id "
    "WHERE instr(c.name, ?1) OR instr(c.company, ?1) OR instr(c.tags, ?1) OR pinyin_matches(p.full, ?2) "
    "ORDER BY c.name, c.rowid LIMIT 50";
constexpr std::string_view kSelectContactsByName =
    "SELECT c.id, c.name FROM contacts c LEFT JOIN contact_pinyin p ON p.contact_id = c.id "
    "WHERE instr(c.name, ?1) OR pinyin_matches(p.full, ?2) "
    "ORDER BY c.name, c.rowid LIMIT 50";
constexpr std::string_view kSelectMatchingInteractions =
    "SELECT id, contact_id, interaction_type, content, date, created_at FROM interactions "
    "WHERE rowid IN (SELECT rowid FROM interactions_fts WHERE interactions_fts MATCH ?1) "
    "ORDER BY date DESC LIMIT 50";

constexpr std::array<std::string_view, 2> kHitKeys{"{\"id\":", ",\"name\":"};

void pinyin_matches_sql(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* full = sqlite3_value_text(args[0]);
    const auto* query = sqlite3_value_text(args[1]);
    if (!full || !query) {
        sqlite3_result_int(context, 0);
        return;
    }
    const std::string_view f(reinterpret_cast<const char*>(full),
                             static_cast<std::size_t>(sqlite3_value_bytes(args[0])));
    const std::string_view q(reinterpret_cast<const char*>(query),
                             static_cast<std::size_t>(sqlite3_value_bytes(args[1])));
    sqlite3_result_int(context, pinyin_matches(f, q) ? 1 : 0);
}

std::size_t count_chars(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The query as one FTS5 phrase: with the trigram tokenizer, a substring.
std::string fts_phrase(std::string_view query) {
    std::string out = "\"";
    for (char c : query) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

Status write_rows(sqlite3* conn, std::string_view sql, std::initializer_list<std::string_view> values, auto const& keys,
                  std::string& out) {
    auto stmt = Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = bind_texts(*stmt, values); !ok) return ok;
    return write_all(*stmt, keys, out);
}

}  // namespace

std::string pinyin_query(std::string_view query) {
    std::string out;
    for (char c : normalize_pinyin(query))
        if (c != ' ') out.push_back(c);
    return out;
}

bool pinyin_matches(std::string_view full, std::string_view query) {
    if (query.empty()) return false;
    // reach[k]: the first k letters of the query are read by the syllables so far.
    thread_local std::vector<char> reach, next;
    const std::size_t n = query.size();
    reach.assign(n + 1, 0);
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t end = full.find(' ', start);
        if (end == std::string_view::npos) end = full.size();
        const std::string_view syllable = full.substr(start, end - start);
        start = end + 1;
        if (syllable.empty()) continue;
        reach[0] = 1;  // a match may begin at any syllable
        next.assign(n + 1, 0);
        next[0] = 1;
        for (std::size_t k = 0; k < n; ++k) {
            if (!reach[k]) continue;
            for (std::size_t i = 0; i < syllable.size() && k + i < n && query[k + i] == syllable[i]; ++i)
                next[k + i + 1] = 1;
        }
        if (next[n]) return true;
        reach.swap(next);
    }
    return false;
}

Result<json_out::Encoded> search_all(Database& db, std::string_view query) {
    json_out::Encoded reply;
    std::string& out = reply.text;
    if (query.empty()) {
        out = "{\"contacts\":[],\"interactions\":[]}";
        return reply;
    }
    const bool whole = count_chars(query) >= kContentSearchMinChars;
    const std::string pinyin = pinyin_query(query);
    auto done = db.with_connection([&](sqlite3* conn) -> Status {
        if (sqlite3_create_function_v2(conn, "pinyin_matches", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       pinyin_matches_sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return std::unexpected(sqlite_error(conn));
        // One snapshot for both lists.
        auto transaction = Transaction::begin(conn, Transaction::Kind::Read);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        out += "{\"contacts\":";
        if (auto ok = write_rows(conn, whole ? kSelectMatchingContacts : kSelectContactsByName, {query, pinyin},
                                 kHitKeys, out);
            !ok)
            return ok;
        out += ",\"interactions\":";
        if (!whole) {
            out += "[]";
        } else if (auto ok =
                       write_rows(conn, kSelectMatchingInteractions, {fts_phrase(query)}, kInteractionJsonKeys, out);
                   !ok) {
            return ok;
        }
        out += "}";
        return transaction->commit();
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return reply;
}

}  // namespace kinloom::db
