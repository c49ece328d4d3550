#include "search.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "../records.hpp"
#include "../search_text.hpp"
#include "../tags.hpp"
#include "../utf8.hpp"
#include "pinyin.hpp"
#include "rows.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

namespace {

// The contacts found, given as a JSON list of rowids, in the order they were found.
constexpr std::string_view kSelectHits =
    "SELECT id, name FROM contacts WHERE rowid IN (SELECT value FROM json_each(?1)) ORDER BY name, rowid";

// The contents' index is keyed by day, then rowid (see the migrations): the
// newest matching days come first, and the entries of dates of another form
// sit below every day.
constexpr std::int64_t kDayUnit = std::int64_t{1} << 35;
struct ContentsIndex {
    std::string_view newest_keys, undated_keys;
};
// Three characters and more: the trigram index. Two: the pairs' index.
constexpr ContentsIndex kTrigrams{
    "SELECT rowid FROM interactions_fts WHERE interactions_fts MATCH ?1 AND rowid >= 34359738368 "
    "ORDER BY rowid DESC",
    "SELECT rowid FROM interactions_fts WHERE interactions_fts MATCH ?1 AND rowid < 34359738368"};
constexpr ContentsIndex kPairs{
    "SELECT rowid FROM interactions_pairs WHERE interactions_pairs MATCH ?1 AND rowid >= 34359738368 "
    "ORDER BY rowid DESC",
    "SELECT rowid FROM interactions_pairs WHERE interactions_pairs MATCH ?1 AND rowid < 34359738368"};
constexpr std::string_view kSelectMatches =
    "SELECT id, contact_id, interaction_type, content, date, created_at FROM interactions "
    "WHERE rowid IN (SELECT value FROM json_each(?1)) ORDER BY date DESC, rowid DESC LIMIT 50";

constexpr std::array<std::string_view, 2> kHitKeys{"{\"id\":", ",\"name\":"};

// The query as one FTS5 phrase: a substring, with the trigram tokenizer and
// with the pairs' (two characters, one pair).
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

std::string json_list(const std::vector<std::int64_t>& rowids) {
    std::string list = "[";
    for (std::size_t i = 0; i < rowids.size(); ++i) {
        if (i) list.push_back(',');
        json_out::append_int(list, rowids[i]);
    }
    list.push_back(']');
    return list;
}

// The rowids that can be among the newest fifty matches: every match of the
// newest days until fifty are found, the rest of the last of those days, and
// every match of a date of another form. Their dates then decide.
Result<std::vector<std::int64_t>> candidate_rowids(sqlite3* conn, const ContentsIndex& index, std::string_view phrase) {
    std::vector<std::int64_t> rowids;
    const auto limit = static_cast<std::size_t>(kSearchLimit);
    std::int64_t last_day = 0;
    for (std::string_view sql : {index.newest_keys, index.undated_keys}) {
        const bool dated = sql == index.newest_keys;
        auto stmt = Statement::prepare(conn, sql);
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        if (auto ok = stmt->bind(1, phrase); !ok) return std::unexpected(std::move(ok.error()));
        for (;;) {
            auto more = stmt->step();
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) break;
            auto key = stmt->int64(0);
            if (!key) return std::unexpected(std::move(key.error()));
            const std::int64_t day = *key / kDayUnit;
            if (dated && rowids.size() >= limit && day < last_day) break;
            rowids.push_back(dated ? *key % kDayUnit : -*key);
            if (dated && rowids.size() == limit) last_day = day;
        }
    }
    return rowids;
}

// Calls `read(syllable)` for each syllable of `full` until it answers true.
template <class Read>
bool any_syllable(std::string_view full, Read read) {
    std::size_t start = 0;
    while (start <= full.size()) {
        std::size_t end = full.find(' ', start);
        if (end == std::string_view::npos) end = full.size();
        const std::string_view syllable = full.substr(start, end - start);
        start = end + 1;
        if (!syllable.empty() && read(syllable)) return true;
    }
    return false;
}

bool pinyin_matches_long(std::string_view full, std::string_view query) {
    // reach[k]: the first k letters of the query are read by the syllables so far.
    thread_local std::vector<char> reach, next;
    const std::size_t n = query.size();
    reach.assign(n + 1, 0);
    return any_syllable(full, [&](std::string_view syllable) {
        reach[0] = 1;  // a match may begin at any syllable
        next.assign(n + 1, 0);
        next[0] = 1;
        for (std::size_t k = 0; k < n; ++k) {
            if (!reach[k]) continue;
            for (std::size_t i = 0; i < syllable.size() && k + i < n && query[k + i] == syllable[i]; ++i)
                next[k + i + 1] = 1;
        }
        reach.swap(next);
        return reach[n] != 0;
    });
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
    // reach[k]: the first k letters of the query are read by the syllables so
    // far; a bit mask while the query is short enough, which is always in practice.
    const std::size_t n = query.size();
    if (n >= 64) return pinyin_matches_long(full, query);
    std::uint64_t reach = 0;
    return any_syllable(full, [&](std::string_view syllable) {
        reach |= 1;  // a match may begin at any syllable
        std::uint64_t next = 1;
        for (std::uint64_t left = reach; left; left &= left - 1) {
            const auto k = static_cast<std::size_t>(std::countr_zero(left));
            for (std::size_t i = 0; i < syllable.size() && k + i < n && query[k + i] == syllable[i]; ++i)
                next |= std::uint64_t{1} << (k + i + 1);
        }
        reach = next;
        return (next >> n & 1) != 0;
    });
}

ContactQuery contact_query(std::string_view query) {
    ContactQuery out;
    out.text = search_text::folded(trim_white_space(query));
    out.pinyin = pinyin_query(out.text);
    for (char c : out.pinyin)
        if (c < 'a' || c > 'z') out.pinyin.clear();
    out.phone = search_text::phone_query(out.text);
    return out;
}

Result<json_out::Encoded> search_all(Database& db, ContactSearchList& contacts, std::string_view query) {
    json_out::Encoded reply;
    std::string& out = reply.text;
    const std::string_view trimmed = trim_white_space(query);
    const std::size_t chars = utf8_char_count(trimmed);
    const ContactQuery wanted = contact_query(trimmed);
    auto done = db.with_connection([&](sqlite3* conn) -> Status {
        // One snapshot for both lists.
        auto transaction = Transaction::begin(conn, Transaction::Kind::Read);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        // An empty query finds nothing but has the contacts read ahead of the first keystroke.
        auto hits = contacts.find(conn, wanted, kSearchLimit);
        if (!hits) return std::unexpected(std::move(hits.error()));
        if (trimmed.empty()) {
            out = "{\"contacts\":[],\"interactions\":[]}";
            return transaction->commit();
        }
        out += "{\"contacts\":";
        if (auto ok = write_rows(conn, kSelectHits, {json_list(*hits)}, kHitKeys, out); !ok) return ok;
        out += ",\"interactions\":";
        if (chars < kContentSearchMinChars) {
            out += "[]";
        } else {
            const ContentsIndex& index = chars == kContentSearchMinChars ? kPairs : kTrigrams;
            auto rowids = candidate_rowids(conn, index, fts_phrase(trimmed));
            if (!rowids) return std::unexpected(std::move(rowids.error()));
            if (auto ok = write_rows(conn, kSelectMatches, {json_list(*rowids)}, kInteractionJsonKeys, out); !ok)
                return ok;
        }
        out += "}";
        return transaction->commit();
    });
    if (!done) return std::unexpected(std::move(done.error()));
    return reply;
}

}  // namespace kinloom::db
