/*
 * Builds INSERT statements as text for tests that put rows into the store without the program's
 * own commands. The three row helpers each bind insert_row to one table description, and
 * tricky_rows uses them to make a ready set of contacts, relations and interactions. Nothing here
 * touches a database: the caller runs the returned strings, for instance through StoreTest::exec.
 */
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records.hpp"

// Rows written "by other means" (another program, an older version), built
// from the table's own description: the columns named get the SQL
// expressions given, every other one its schema default or '' when it has
// none, so a new column breaks no fixture.
namespace kinloom::testing {

using ColumnValues = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Values are SQL expressions pasted in as they are, so a text literal brings its own single quotes
// and a call such as char(10) is evaluated by SQLite. Columns come out in the table's order,
// whatever order the caller used.
template <const auto& table>
std::string insert_row(ColumnValues values) {
    // A misspelt name would otherwise vanish silently, because the loop below looks up table
    // columns and not the caller's names. ADD_FAILURE marks the test failed but lets the statement
    // be built.
    for (const auto& [name, value] : values) {
        bool known = false;
        for (const auto& column : table.columns) known = known || column.name == name;
        if (!known) ADD_FAILURE() << "no column " << name << " in " << table.name;
    }
    std::string columns, expressions;
    for (const auto& column : table.columns) {
        std::string_view expression;
        // There is no early exit, so when a name is given twice the last expression wins.
        for (const auto& [name, value] : values)
            if (name == column.name) expression = value;
        // An empty expression counts as not given. To store an empty text over a default, pass two
        // quote characters, as row c3 does for avatar_color.
        if (expression.empty()) {
            if (column.default_value) continue;
            expression = "''";
        }
        // Both lists grow together, which keeps the nth expression under the nth column. Testing
        // for emptiness, not the loop index, avoids a leading comma when the first columns were
        // skipped.
        if (!columns.empty()) {
            columns += ", ";
            expressions += ", ";
        }
        columns += column.name;
        expressions += expression;
    }
    return "INSERT INTO " + std::string(table.name) + " (" + columns + ") VALUES (" + expressions + ")";
}

inline std::string contact_row(ColumnValues values) { return insert_row<kContactsTable>(values); }
inline std::string relation_row(ColumnValues values) { return insert_row<kRelationsTable>(values); }
inline std::string interaction_row(ColumnValues values) { return insert_row<kInteractionsTable>(values); }

// Rows of every kind written by other means, with every character a JSON
// encoder must treat: quotes, reverse solidus, control characters, a wide
// space, an emoji, empty and odd values.
inline std::vector<std::string> tricky_rows() {
    // Contacts come first because the relations and interactions after them refer to c1 and c2.
    // Row c2 holds a different digit in each column given after its name, so two swapped columns
    // show up.
    return {
        contact_row({{"id", "'c1'"},
                     {"name", "'张三 \"引号\" \\ 反斜杠'"},
                     {"email", "'a/b@example.com'"},
                     {"company", "char(1,9,10,13,31,127)"},
                     {"tags", "'朋友,　同事'"},
                     {"notes", "'第一行' || char(10) || '第二行 😀'"},
                     {"avatar_color", "'#007aff'"},
                     {"created_at", "'2024-01-01T00:00:00+00:00'"},
                     {"updated_at", "'2024-01-02T00:00:00.5+00:00'"}}),
        contact_row({{"id", "'c2'"},
                     {"name", "'Bob'"},
                     {"phone", "'1'"},
                     {"email", "'2'"},
                     {"company", "'3'"},
                     {"position", "'4'"},
                     {"tags", "'5'"},
                     {"notes", "'6'"},
                     {"avatar_color", "'7'"},
                     {"created_at", "'8'"},
                     {"updated_at", "'9'"}}),
        contact_row({{"id", "'c3'"}, {"avatar_color", "''"}}),
        relation_row({{"id", "'r1'"},
                      {"from_contact_id", "'c1'"},
                      {"to_contact_id", "'c2'"},
                      {"relation_type", "'同事'"},
                      {"label", "'\"'"},
                      {"notes", "char(8,12)"},
                      {"created_at", "'2024-03-01'"}}),
        relation_row({{"id", "'r2'"},
                      {"from_contact_id", "'c2'"},
                      {"to_contact_id", "'c1'"},
                      {"relation_type", "''"},
                      {"created_at", "'2024-03-02'"}}),
        interaction_row({{"id", "'i1'"},
                         {"contact_id", "'c1'"},
                         {"interaction_type", "'见面'"},
                         {"content", "'聊了' || char(10) || '\"项目\"'"},
                         {"date", "'2024-05-06'"},
                         {"created_at", "'x'"}}),
        interaction_row({{"id", "'i2'"}, {"contact_id", "'c2'"}, {"interaction_type", "''"}}),
        interaction_row({{"id", "'i3'"},
                         {"contact_id", "'c1'"},
                         {"interaction_type", "'电话'"},
                         {"content", "'\\'"},
                         {"date", "'2024-05-07T08:00:00+00:00'"},
                         {"created_at", "'y'"}}),
    };
}

}  // namespace kinloom::testing
