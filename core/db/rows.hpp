#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "../json_writer.hpp"
#include "../records.hpp"
#include "lossy_text.hpp"
#include "statement.hpp"
#include "table_sql.hpp"

// Maps selected rows to records, column by column, in SELECT order.
namespace kinloom::db {

// The list statements, shared by the list commands, their records and the export.
inline constexpr auto kSelectContactsText =
    fixed_text<[] { return select_sql<kContactsTable>() += " ORDER BY name"; }>();
inline constexpr auto kSelectRelationsText =
    fixed_text<[] { return select_sql<kRelationsTable>() += " ORDER BY created_at DESC"; }>();
inline constexpr auto kSelectLatestInteractionsText =
    fixed_text<[] { return select_sql<kInteractionsTable>() += " ORDER BY date DESC LIMIT 50"; }>();
inline constexpr auto kSelectRecentInteractionsText =
    fixed_text<[] { return select_sql<kInteractionsTable>() += " ORDER BY date DESC LIMIT 10"; }>();
inline constexpr auto kSelectInteractionsOfContactText =
    fixed_text<[] { return select_sql<kInteractionsTable>() += " WHERE contact_id=?1 ORDER BY date DESC"; }>();
inline constexpr std::string_view kSelectContacts = kSelectContactsText.view();
inline constexpr std::string_view kSelectRelations = kSelectRelationsText.view();
inline constexpr std::string_view kSelectLatestInteractions = kSelectLatestInteractionsText.view();
inline constexpr std::string_view kSelectRecentInteractions = kSelectRecentInteractionsText.view();
inline constexpr std::string_view kSelectInteractionsOfContact = kSelectInteractionsOfContactText.view();

inline Status read_texts(Statement& stmt, std::initializer_list<std::string*> fields) {
    int column = 0;
    for (std::string* field : fields) {
        auto text = stmt.text(column++);
        if (!text) return std::unexpected(std::move(text.error()));
        field->assign(text->data(), text->size());
    }
    return {};
}

// Column `column` of a record row as text. It never fails: a value another
// tool wrote that is not valid text reads with U+FFFD in its place (NULL as
// empty text), so one bad value never hides the rest of the notebook. The
// stored bytes stay as they are until the user saves the record.
inline void read_record_text(Statement& stmt, int column, std::string& field) {
    if (auto text = stmt.unchecked_text(column); text && is_valid_utf8(*text)) {
        field.assign(text->data(), text->size());
        return;
    }
    bool repaired = false;
    field = lossy_column_text(stmt.handle(), column, repaired);
}

// Appends column `column` as a JSON string exactly as read_record_text reads it.
inline void append_record_text(Statement& stmt, int column, std::string& out) {
    const std::size_t mark = out.size();
    auto text = stmt.unchecked_text(column);
    if (text && json_out::append_checked_string(out, *text)) return;
    out.resize(mark);
    bool repaired = false;
    json_out::append_string(out, lossy_column_text(stmt.handle(), column, repaired));
}

// Reads the current row into `record`, column by column in its table's order.
template <class Record>
Status read_row(Statement& stmt, Record& record) {
    constexpr const auto& table = kTableOf<Record>;
    for (std::size_t column = 0; column < table.columns.size(); ++column)
        read_record_text(stmt, static_cast<int>(column), record.*table.columns[column].member);
    return {};
}

// Steps `stmt` to the end, mapping every row to a T.
template <class T>
Result<std::vector<T>> read_all(Statement& stmt) {
    std::vector<T> rows;
    for (;;) {
        auto more = stmt.step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) return rows;
        T& row = rows.emplace_back();
        if (auto ok = read_row(stmt, row); !ok) return std::unexpected(std::move(ok.error()));
    }
}

// Steps `stmt` to the end, writing its rows as a compact JSON array of
// objects with `keys` (records.hpp), every column read as text exactly as
// read_row reads it: the bytes append_json gives for what read_all would map,
// but without building the records. The UTF-8 check rides on the encoder's
// pass, so each byte is read once.
template <std::size_t N>
Status write_all(Statement& stmt, const std::array<std::string_view, N>& keys, std::string& out) {
    out.push_back('[');
    for (bool first = true;; first = false) {
        auto more = stmt.step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        if (!first) out.push_back(',');
        for (std::size_t column = 0; column < N; ++column) {
            out += keys[column];
            append_record_text(stmt, static_cast<int>(column), out);
        }
        out.push_back('}');
    }
    out.push_back(']');
    return {};
}

// One page of a list: {"total":N,"page":P,"page_size":S,"<list>":[rows of `stmt`]}.
template <std::size_t N>
Status write_page(Statement& stmt, const std::array<std::string_view, N>& keys, std::int64_t total, std::int64_t page,
                  std::int64_t page_size, std::string_view list, std::string& out) {
    out += "{\"total\":";
    json_out::append_int(out, total);
    out += ",\"page\":";
    json_out::append_int(out, page);
    out += ",\"page_size\":";
    json_out::append_int(out, page_size);
    out += ",\"";
    out += list;
    out += "\":";
    if (auto ok = write_all(stmt, keys, out); !ok) return ok;
    out.push_back('}');
    return {};
}

// Binds texts to ?1, ?2, ... in order.
inline Status bind_texts(Statement& stmt, std::initializer_list<std::string_view> values) {
    int index = 1;
    for (std::string_view v : values) {
        if (auto ok = stmt.bind(index++, v); !ok) return ok;
    }
    return {};
}

inline const std::string& or_default(const OptionalText& value, const std::string& fallback) {
    return value ? *value : fallback;
}

}  // namespace kinloom::db
