#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "records.hpp"

// Rows written "by other means" (another program, an older version), built
// from the table's own description: the columns named get the SQL
// expressions given, every other one its schema default or '' when it has
// none, so a new column breaks no fixture.
namespace kinloom::testing {

using ColumnValues = std::initializer_list<std::pair<std::string_view, std::string_view>>;

template <const auto& table>
std::string insert_row(ColumnValues values) {
    for (const auto& [name, value] : values) {
        bool known = false;
        for (const auto& column : table.columns) known = known || column.name == name;
        if (!known) ADD_FAILURE() << "no column " << name << " in " << table.name;
    }
    std::string columns, expressions;
    for (const auto& column : table.columns) {
        std::string_view expression;
        for (const auto& [name, value] : values)
            if (name == column.name) expression = value;
        if (expression.empty()) {
            if (column.default_value) continue;
            expression = "''";
        }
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

}  // namespace kinloom::testing
