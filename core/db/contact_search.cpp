#include "contact_search.hpp"

#include <cstring>

#include "search.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

// In the contacts page's order: by name, ties as the name index holds them.
constexpr std::string_view kSelectSearchable =
    "SELECT c.rowid, c.name, c.company, c.tags, p.full FROM contacts c "
    "LEFT JOIN contact_pinyin p ON p.contact_id = c.id ORDER BY c.name, c.rowid";

// Changes committed by other connections (not this one's own).
Result<std::int64_t> data_version(sqlite3* conn) {
    auto stmt = Statement::prepare(conn, "PRAGMA data_version");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto row = stmt->step(); !row) return std::unexpected(std::move(row.error()));
    return stmt->int64(0);
}

std::size_t append_text(std::string& text, sqlite3_stmt* stmt, int column) {
    const std::size_t at = text.size();
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    const auto length = static_cast<std::uint32_t>(sqlite3_column_bytes(stmt, column));
    text.append(reinterpret_cast<const char*>(&length), sizeof length);
    if (length) text.append(bytes, length);
    return at;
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
    auto stmt = Statement::prepare(conn, kSelectSearchable);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    for (;;) {
        auto more = stmt->step();
        if (!more) {
            clear();
            return std::unexpected(std::move(more.error()));
        }
        if (!*more) break;
        sqlite3_stmt* row = stmt->handle();
        Entry entry{.rowid = sqlite3_column_int64(row, 0), .name = 0, .company = 0, .tags = 0, .pinyin = 0};
        entry.name = append_text(text_, row, 1);
        entry.company = append_text(text_, row, 2);
        entry.tags = append_text(text_, row, 3);
        entry.pinyin = append_text(text_, row, 4);
        entries_.push_back(entry);
    }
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
