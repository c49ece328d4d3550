#include "contact_search.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "../name_pinyin.hpp"
#include "../search_text.hpp"
#include "search.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

// Both tables read straight through, which at 100,000 contacts is several
// times quicker than walking the name index with a look-up per row; the
// contacts are then sorted as the name index holds them.
constexpr std::string_view kSelectSearchable =
    "SELECT rowid, id, name, company, position, tags, email, phone FROM contacts";
// Only the user's corrections: every other pinyin is the name's own, read here
// and so right at once, however the contact was made.
constexpr std::string_view kSelectPinyin = "SELECT contact_id, full FROM contact_pinyin WHERE corrected";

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
    std::unordered_map<std::string, std::string> corrections;
    {
        auto stmt = Statement::prepare(conn, kSelectPinyin);
        if (!stmt) return fail(std::move(stmt.error()));
        auto read = each_row(
            *stmt, [&](sqlite3_stmt* row) { corrections.emplace(column_bytes(row, 0), column_bytes(row, 1)); });
        if (!read) return fail(std::move(read.error()));
    }
    // Read as stored first: the order is the names' own, before folding.
    struct Row {
        std::int64_t rowid;
        std::size_t id, name, company, position, tags, email, phone;
    };
    std::vector<Row> rows;
    std::string raw;
    auto stmt = Statement::prepare(conn, kSelectSearchable);
    if (!stmt) return fail(std::move(stmt.error()));
    auto read = each_row(*stmt, [&](sqlite3_stmt* row) {
        rows.push_back({.rowid = sqlite3_column_int64(row, 0),
                        .id = append_text(raw, column_bytes(row, 1)),
                        .name = append_text(raw, column_bytes(row, 2)),
                        .company = append_text(raw, column_bytes(row, 3)),
                        .position = append_text(raw, column_bytes(row, 4)),
                        .tags = append_text(raw, column_bytes(row, 5)),
                        .email = append_text(raw, column_bytes(row, 6)),
                        .phone = append_text(raw, column_bytes(row, 7))});
    });
    if (!read) return fail(std::move(read.error()));
    const auto raw_at = [&raw](std::size_t at) {
        std::uint32_t length = 0;
        std::memcpy(&length, raw.data() + at, sizeof length);
        return std::string_view(raw.data() + at + sizeof length, length);
    };
    // By name as SQLite compares text (bytes, then length), ties by rowid.
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const std::string_view x = raw_at(a.name), y = raw_at(b.name);
        return x < y || (x == y && a.rowid < b.rowid);
    });
    // Laid out in that order, folded: each keystroke then reads memory straight through.
    entries_.reserve(rows.size());
    text_.reserve(raw.size());
    for (const Row& row : rows) {
        Entry& entry = entries_.emplace_back(Entry{.rowid = row.rowid, .at = {}});
        entry.at[kName] = append_text(text_, search_text::folded(raw_at(row.name)));
        entry.at[kCompany] = append_text(text_, search_text::folded(raw_at(row.company)));
        entry.at[kPosition] = append_text(text_, search_text::folded(raw_at(row.position)));
        entry.at[kTags] = append_text(text_, search_text::folded(raw_at(row.tags)));
        entry.at[kEmail] = append_text(text_, search_text::folded(raw_at(row.email)));
        entry.at[kPhoneDigits] = append_text(text_, search_text::digits_of(search_text::folded(raw_at(row.phone))));
        const auto corrected = corrections.find(std::string(raw_at(row.id)));
        entry.at[kPinyin] =
            append_text(text_, corrected != corrections.end() ? corrected->second : name_pinyin(raw_at(row.name)));
    }
    conn_ = conn;
    total_changes_ = changes;
    data_version_ = *version;
    return {};
}

Result<std::vector<std::int64_t>> ContactSearchList::find(sqlite3* conn, const ContactQuery& query, std::size_t limit) {
    if (auto ok = refresh(conn); !ok) return std::unexpected(std::move(ok.error()));
    std::vector<std::int64_t> found;
    const std::string_view text = query.text;
    if (text.empty()) return found;
    for (const Entry& entry : entries_) {
        if (found.size() == limit) break;
        const auto field = [&](Field f) { return text_at(entry.at[f]); };
        if (contains(field(kName), text) || contains(field(kCompany), text) || contains(field(kPosition), text) ||
            search_text::tags_contain(field(kTags), text) || contains(field(kEmail), text) ||
            (!query.phone.empty() && contains(field(kPhoneDigits), query.phone)) ||
            (!query.pinyin.empty() && pinyin_matches(field(kPinyin), query.pinyin)))
            found.push_back(entry.rowid);
    }
    return found;
}

}  // namespace kinloom::db
