#pragma once

#include <string>
#include <string_view>

#include "../table.hpp"
#include "statement.hpp"

// The SQL texts a table's description gives, fixed at compile time, and the
// bindings that go with them. Values still only travel as parameters.
namespace kinloom::db {

// "SELECT a, b, ... FROM t", every column in the table's order.
template <const auto& table>
constexpr std::string select_sql() {
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i) sql += ", ";
        sql += table.columns[i].name;
    }
    sql += " FROM ";
    sql += table.name;
    return sql;
}

// "INSERT INTO t (a, b, ...) VALUES (?1,?2,...)", bound by bind_insert.
template <const auto& table>
inline constexpr auto kInsertSql = fixed_text<[] {
    std::string sql = "INSERT INTO ";
    sql += table.name;
    sql += " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i) sql += ", ";
        sql += table.columns[i].name;
    }
    sql += ") VALUES (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i) sql += ",";
        sql += "?" + decimal(i + 1);
    }
    return sql + ")";
}>();

// "UPDATE t SET b=?1, ... WHERE key=?N": every column written always, then
// the key. Bound by bind_update.
template <const auto& table>
inline constexpr auto kUpdateSql = fixed_text<[] {
    std::string sql = "UPDATE ";
    sql += table.name;
    sql += " SET ";
    std::size_t index = 0;
    for (const auto& column : table.columns) {
        if (column.written != Written::Always) continue;
        if (index) sql += ", ";
        sql += column.name;
        sql += "=?" + decimal(++index);
    }
    sql += " WHERE ";
    sql += table.columns[0].name;
    return sql + "=?" + decimal(index + 1);
}>();

template <const auto& table>
Status bind_insert(Statement& stmt, const typename std::remove_cvref_t<decltype(table)>::RecordType& record) {
    int index = 1;
    for (const auto& column : table.columns) {
        if (auto ok = stmt.bind(index++, record.*column.member); !ok) return ok;
    }
    return {};
}

template <const auto& table>
Status bind_update(Statement& stmt, const typename std::remove_cvref_t<decltype(table)>::RecordType& record) {
    int index = 1;
    for (const auto& column : table.columns) {
        if (column.written != Written::Always) continue;
        if (auto ok = stmt.bind(index++, record.*column.member); !ok) return ok;
    }
    return stmt.bind(index, record.*table.columns[0].member);
}

}  // namespace kinloom::db
