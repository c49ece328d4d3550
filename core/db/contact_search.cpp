#include "contact_search.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "search.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

// Both tables read straight through, which at 100,000 contacts is several
// times quicker than walking the name index with a look-up per row; the
// contacts are then sorted as the name index holds them.
constexpr std::string_view kSelectSearchable = "SELECT rowid, id, name, company, tags FROM contacts";
constexpr std::string_view kSelectPinyin = "SELECT contact_id, full FROM contact_pinyin";

// Changes committed by other connections (not this one's own).
Result<std::int64_t> data_version(sqlite3* conn) {
    auto stmt = Statement::prepare(conn, "PRAGMA data_version");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto row = stmt->step(); !row) return std::unexpected(std::move(row.error()));
    return stmt->int64(0);
}

std::string_view column_bytes(sqlite3_stmt* stmt, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    const auto length = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
    return bytes ? std::string_view(bytes, length) : std::string_view();
}

// Each text is kept behind its length, so an entry is four offsets.
std::size_t append_text(std::string& text, std::string_view value) {
    const std::size_t at = text.size();
    const auto length = static_cast<std::uint32_t>(value.size());
    text.append(reinterpret_cast<const char*>(&length), sizeof length);
    text.append(value);
    return at;
}

// Steps `stmt` to its end, handing each row to `read`.
template <class Read>
Status each_row(Statement& stmt, Read read) {
    for (;;) {
        auto more = stmt.step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) return {};
        read(stmt.handle());
    }
}

// instr() of a non-empty needle: a byte search finds the same matches in
// UTF-8, where no character starts inside another.
bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.size() >= needle.size() && haystack.find(needle) != std::string_view::npos;
}

}  // namespace

std::string_view ContactSearchList::text_at(std::size_t at) const {
    std::uint32_t length = 0;
    std::memcpy(&length, text_.data() + at, sizeof length);
    return {text_.data() + at + sizeof length, length};
}

void ContactSearchList::clear() {
    entries_ = {};
    text_ = {};
    conn_ = nullptr;
    total_changes_ = data_version_ = -1;
}

Status ContactSearchList::refresh(sqlite3* conn) {
    auto version = data_version(conn);
    if (!version) return std::unexpected(std::move(version.error()));
    const std::int64_t changes = sqlite3_total_changes64(conn);
    if (conn == conn_ && changes == total_changes_ && *version == data_version_) return {};

    clear();
    auto fail = [this](AppError error) -> Status {
        clear();
        return std::unexpected(std::move(error));
    };
    std::unordered_map<std::string, std::string> pinyin;
    {
        auto stmt = Statement::prepare(conn, kSelectPinyin);
        if (!stmt) return fail(std::move(stmt.error()));
        auto read =
            each_row(*stmt, [&](sqlite3_stmt* row) { pinyin.emplace(column_bytes(row, 0), column_bytes(row, 1)); });
        if (!read) return fail(std::move(read.error()));
    }
    auto stmt = Statement::prepare(conn, kSelectSearchable);
    if (!stmt) return fail(std::move(stmt.error()));
    auto read = each_row(*stmt, [&](sqlite3_stmt* row) {
        Entry entry{.rowid = sqlite3_column_int64(row, 0), .name = 0, .company = 0, .tags = 0, .pinyin = 0};
        entry.name = append_text(text_, column_bytes(row, 2));
        entry.company = append_text(text_, column_bytes(row, 3));
        entry.tags = append_text(text_, column_bytes(row, 4));
        const auto found = pinyin.find(std::string(column_bytes(row, 1)));
        entry.pinyin = append_text(text_, found == pinyin.end() ? std::string_view() : found->second);
        entries_.push_back(entry);
    });
    if (!read) return fail(std::move(read.error()));
    // By name as SQLite compares text (bytes, then length), ties by rowid.
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
        const std::string_view x = text_at(a.name), y = text_at(b.name);
        return x < y || (x == y && a.rowid < b.rowid);
    });
    // Laid out again in that order: each keystroke then reads memory straight through.
    std::string sorted;
    sorted.reserve(text_.size());
    for (Entry& entry : entries_) {
        entry.name = append_text(sorted, text_at(entry.name));
        entry.company = append_text(sorted, text_at(entry.company));
        entry.tags = append_text(sorted, text_at(entry.tags));
        entry.pinyin = append_text(sorted, text_at(entry.pinyin));
    }
    text_ = std::move(sorted);
    conn_ = conn;
    total_changes_ = changes;
    data_version_ = *version;
    return {};
}

Result<std::vector<std::int64_t>> ContactSearchList::find(sqlite3* conn, std::string_view query,
                                                          std::string_view pinyin, bool whole, std::size_t limit) {
    if (auto ok = refresh(conn); !ok) return std::unexpected(std::move(ok.error()));
    std::vector<std::int64_t> found;
    if (query.empty()) return found;
    for (const Entry& entry : entries_) {
        if (found.size() == limit) break;
        if (contains(text_at(entry.name), query) ||
            (whole && (contains(text_at(entry.company), query) || contains(text_at(entry.tags), query))) ||
            pinyin_matches(text_at(entry.pinyin), pinyin))
            found.push_back(entry.rowid);
    }
    return found;
}

}  // namespace kinloom::db
