#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "../json_writer.hpp"
#include "../records.hpp"
#include "statement.hpp"
#include "table_sql.hpp"

// Maps selected rows to records, column by column, in SELECT order.
namespace kinloom::db {

// The list statements, shared by the list commands, their records and the export.
inline constexpr auto kSelectContactsText =
    fixed_text<[] { return select_sql<kContactsTable>() + " ORDER BY name"; }>();
inline constexpr auto kSelectRelationsText =
    fixed_text<[] { return select_sql<kRelationsTable>() + " ORDER BY created_at DESC"; }>();
inline constexpr auto kSelectLatestInteractionsText =
    fixed_text<[] { return select_sql<kInteractionsTable>() + " ORDER BY date DESC LIMIT 50"; }>();
inline constexpr auto kSelectRecentInteractionsText =
    fixed_text<[] { return select_sql<kInteractionsTable>() + " ORDER BY date DESC LIMIT 10"; }>();
inline constexpr auto kSelectInteractionsOfContactText =
    fixed_text<[] { return select_sql<kInteractionsTable>() + " WHERE contact_id=?1 ORDER BY date DESC"; }>();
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

// Reads the current row into `record`, column by column in its table's
// order; the first column that is not valid text gives the error.
template <class Record>
Status read_row(Statement& stmt, Record& record) {
    constexpr const auto& table = kTableOf<Record>;
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        auto text = stmt.text(static_cast<int>(column));
        if (!text) return std::unexpected(std::move(text.error()));
        (record.*table.columns[column].member).assign(text->data(), text->size());
    }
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
// failing with the same error, but without building the records. The UTF-8
// check rides on the encoder's pass, so each byte is read once.
template <std::size_t N>
Status write_all(Statement& stmt, const std::array<std::string_view, N>& keys, std::string& out) {
    out.push_back('[');
    for (bool first = true;; first = false) {
        auto more = stmt.step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) break;
        if (!first) out.push_back(',');
        for (std::size_t column = 0; column < N; ++column) {
            auto text = stmt.unchecked_text(static_cast<int>(column));
            out += keys[column];
            if (!text || !json_out::append_checked_string(out, *text))
                return std::unexpected(stmt.text_error(static_cast<int>(column)));
        }
        out.push_back('}');
    }
    out.push_back(']');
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
