#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "../json_writer.hpp"
#include "../records.hpp"
#include "statement.hpp"

// Maps selected rows to records, column by column, in SELECT order.
namespace kinloom::db {

// The list statements, shared by the list commands, their records and the export.
inline constexpr std::string_view kSelectContacts =
    "SELECT id, name, phone, email, company, position, tags, notes, avatar_color, created_at, updated_at "
    "FROM contacts ORDER BY name";
inline constexpr std::string_view kSelectRelations =
    "SELECT id, from_contact_id, to_contact_id, relation_type, label, notes, created_at FROM relations ORDER BY "
    "created_at DESC";
inline constexpr std::string_view kSelectLatestInteractions =
    "SELECT id, contact_id, interaction_type, content, date, created_at FROM interactions ORDER BY date DESC "
    "LIMIT 50";
inline constexpr std::string_view kSelectInteractionsOfContact =
    "SELECT id, contact_id, interaction_type, content, date, created_at FROM interactions WHERE contact_id=?1 "
    "ORDER BY date DESC";

inline Status read_texts(Statement& stmt, std::initializer_list<std::string*> fields) {
    int column = 0;
    for (std::string* field : fields) {
        auto text = stmt.text(column++);
        if (!text) return std::unexpected(std::move(text.error()));
        field->assign(text->data(), text->size());
    }
    return {};
}

inline Status read_row(Statement& stmt, Contact& c) {
    return read_texts(stmt, {&c.id, &c.name, &c.phone, &c.email, &c.company, &c.position, &c.tags, &c.notes,
                             &c.avatar_color, &c.created_at, &c.updated_at});
}

inline Status read_row(Statement& stmt, Relation& r) {
    return read_texts(
        stmt, {&r.id, &r.from_contact_id, &r.to_contact_id, &r.relation_type, &r.label, &r.notes, &r.created_at});
}

inline Status read_row(Statement& stmt, Interaction& i) {
    return read_texts(stmt, {&i.id, &i.contact_id, &i.interaction_type, &i.content, &i.date, &i.created_at});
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
