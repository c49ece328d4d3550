#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// One column as the store reports it.
struct StoredColumn {
    std::string name;
    std::string type;
    std::optional<std::string> default_sql;
    // The defaulted comparison covers each field, so a field added later is compared too.
    friend bool operator==(const StoredColumn&, const StoredColumn&) = default;
};

// An unknown table yields no rows and so an empty list, not an error. The name is pasted between
// quotes and must not contain one itself.
std::vector<StoredColumn> stored_columns(Database& db, std::string_view table) {
    return db.with_connection([&](sqlite3* conn) {
        const std::string sql = "SELECT name, type, dflt_value FROM pragma_table_info('" + std::string(table) + "')";
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt, nullptr);
        std::vector<StoredColumn> out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            auto text = [&](int i) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))); };
            // NULL means the column has no default, which differs from an empty string default,
            // reported as two quotes. The type is tested first because column text is a null
            // pointer for NULL.
            out.push_back({text(0), text(1),
                           sqlite3_column_type(stmt, 2) == SQLITE_NULL ? std::nullopt : std::optional(text(2))});
        }
        sqlite3_finalize(stmt);
        return out;
    });
}

template <const auto& table>
std::vector<StoredColumn> described_columns() {
    std::vector<StoredColumn> out;
    for (const auto& column : table.columns) {
        std::optional<std::string> default_sql;
        // SQLite reports a default as SQL text, quotes included, so a described value of abc must
        // become 'abc' to match.
        if (column.default_value) default_sql = "'" + std::string(*column.default_value) + "'";
        out.push_back({std::string(column.name), std::string(column.type), default_sql});
    }
    return out;
}

class TablesTest : public StoreTest {};

// The SQL texts and readers come from the descriptions, the store from the
// migrations: the two must name the same columns in the same order.
TEST_F(TablesTest, EachDescriptionMatchesTheTableTheMigrationsBuild) {
    EXPECT_EQ(stored_columns(db(), kContactsTable.name), described_columns<kContactsTable>());
    EXPECT_EQ(stored_columns(db(), kRelationsTable.name), described_columns<kRelationsTable>());
    EXPECT_EQ(stored_columns(db(), kInteractionsTable.name), described_columns<kInteractionsTable>());
}

}  // namespace
}  // namespace kinloom::testing
