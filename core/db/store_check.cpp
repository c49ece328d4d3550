/*
 * Decides whether a store is intact by comparing each index with its table through digests instead
 * of row-by-row lookups. quick_check runs first, then the digest function is registered on the
 * connection, and the tables are taken one at a time. For each, indexes_of describes the indexes
 * and indexes_match scans the table once and every index once, comparing the digests as text.
 * Tables that don't suit this go to integrity_check. A false result means that a check failed; an
 * error means that it could not be carried out.
 */
#include "store_check.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "statement.hpp"

namespace kinloom::db {

namespace {

constexpr const char* kDigestFunction = "kinloom_rows_digest";

// The digest of a multiset of rows: how many, and the wrapping sum of each
// row's mixed hash, so the order of the scan does not matter.
struct Digest {
    std::uint64_t rows = 0;
    std::uint64_t sum = 0;
};

// Takes the running hash and returns the new one, so a row is hashed by chaining calls over its
// values.
std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

// splitmix64's finaliser: sums of near-equal hashes stay apart.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

void digest_step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite zero-fills this memory on the first call for a group and returns the same block
    // afterwards, so the counts start at 0 without a constructor.
    auto* digest = static_cast<Digest*>(sqlite3_aggregate_context(ctx, sizeof(Digest)));
    if (!digest) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (int i = 0; i < argc; ++i) {
        int type = sqlite3_value_type(argv[i]);
        std::int64_t whole = 0;
        double real = 0;
        if (type == SQLITE_FLOAT) {
            // A REAL column may keep a whole number as an integer in one
            // record and read back as a float: hash whole numbers one way.
            real = sqlite3_value_double(argv[i]);
            // The bound keeps the cast within int64, whose maximum is about 9.22e18. So 3.0 is
            // hashed as the integer 3, while 2.5, 1e19 and infinity stay floats.
            if (std::trunc(real) == real && std::fabs(real) < 9.0e18) {
                type = SQLITE_INTEGER;
                whole = static_cast<std::int64_t>(real);
            }
        } else if (type == SQLITE_INTEGER) {
            whole = sqlite3_value_int64(argv[i]);
        }
        // The type goes in first, so the integer 1 and the text '1' differ; a NULL adds nothing
        // but its type.
        h = fnv1a(h, &type, sizeof type);
        if (type == SQLITE_INTEGER) {
            h = fnv1a(h, &whole, sizeof whole);
        } else if (type == SQLITE_FLOAT) {
            h = fnv1a(h, &real, sizeof real);
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(argv[i]))
                                                    : sqlite3_value_blob(argv[i]);
            // The size is asked for after the bytes, since fetching text may convert the value and
            // change its length. Hashing the size marks where values end: ('ab', 'c') and ('a',
            // 'bc') would otherwise feed in the same characters.
            const int size = sqlite3_value_bytes(argv[i]);
            h = fnv1a(h, &size, sizeof size);
            if (bytes && size > 0) h = fnv1a(h, bytes, static_cast<std::size_t>(size));
        }
    }
    digest->rows += 1;
    // Adding, unlike XOR, keeps two equal rows from cancelling each other out.
    digest->sum += mix(h);
}

void digest_final(sqlite3_context* ctx) {
    // Size 0 allocates nothing, so this is null when no row was stepped. An empty table and an
    // empty index then both give "0:0" and match.
    auto* digest = static_cast<Digest*>(sqlite3_aggregate_context(ctx, 0));
    const std::string text = digest ? std::to_string(digest->rows) + ":" + std::to_string(digest->sum) : "0:0";
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Makes an SQL identifier, doubling inner quotes: a"b becomes "a""b".
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    return out + "\"";
}

// Every row of a one-column query, as text (NULL as empty).
Result<std::vector<std::string>> column_of(sqlite3* conn, const std::string& sql) {
    auto stmt = Statement::prepare(conn, sql);
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    std::vector<std::string> out;
    while (true) {
        auto row = stmt->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) return out;
        // The pointer is good only until the next step, so the text is copied into `out` at once.
        const auto* text = sqlite3_column_text(stmt->handle(), 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
}

// "ok" as the only row of a check pragma.
Result<bool> says_ok(sqlite3* conn, const std::string& pragma) {
    auto rows = column_of(conn, pragma);
    if (!rows) return std::unexpected(std::move(rows.error()));
    return rows->size() == 1 && (*rows)[0] == "ok";
}

// One index as needed to build SQL: `name` is kept raw and quoted at use, while `columns` holds
// the key columns in key order.
struct Index {
    std::string name;
    std::vector<std::string> columns;  // quoted, rowid last
    bool unique = false;
};

// The table's indexes as the digests compare them; nothing when one of them
// does not fit (partial, on an expression, or a collation other than BINARY
// on a unique one).
Result<std::optional<std::vector<Index>>> indexes_of(sqlite3* conn, const std::string& table) {
    auto list = Statement::prepare(conn, "SELECT name, \"unique\", partial FROM pragma_index_list(?1)");
    if (!list) return std::unexpected(std::move(list.error()));
    if (auto ok = list->bind(1, table); !ok) return std::unexpected(std::move(ok.error()));
    std::vector<Index> indexes;
    while (true) {
        auto row = list->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        auto name = list->text(0);
        auto unique = list->int64(1);
        auto partial = list->int64(2);
        if (!name || !unique || !partial) return std::unexpected(AppError::invalid("无法读取索引信息"));
        // The two layers differ: an error means the schema could not be read, while an empty
        // optional sends the whole table to integrity_check, even if its other indexes would fit.
        if (*partial) return std::optional<std::vector<Index>>{};
        indexes.push_back({std::string(*name), {}, *unique != 0});
    }
    for (auto& index : indexes) {
        auto info =
            Statement::prepare(conn, "SELECT cid, name, coll FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno");
        if (!info) return std::unexpected(std::move(info.error()));
        if (auto ok = info->bind(1, index.name); !ok) return std::unexpected(std::move(ok.error()));
        while (true) {
            auto row = info->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            auto cid = info->int64(0);
            // A negative cid is no ordinary column; an expression has -2, and there is no name to
            // put in the digest's arguments.
            if (!cid || *cid < 0) return std::optional<std::vector<Index>>{};
            const auto* column = sqlite3_column_text(info->handle(), 1);
            const auto* coll = sqlite3_column_text(info->handle(), 2);
            if (!column) return std::optional<std::vector<Index>>{};
            // The duplicate search groups by the columns' own collation, not the index's. Under a
            // NOCASE index 'Ann' and 'ann' are one key, yet a BINARY column would group them
            // apart. Other indexes need only the digest, so their collation is not checked.
            if (index.unique && (!coll || std::strcmp(reinterpret_cast<const char*>(coll), "BINARY") != 0))
                return std::optional<std::vector<Index>>{};
            index.columns.push_back(quoted(reinterpret_cast<const char*>(column)));
        }
        if (index.columns.empty()) return std::optional<std::vector<Index>>{};
    }
    return std::optional<std::vector<Index>>{std::move(indexes)};
}

std::string joined(const std::vector<std::string>& parts, const char* between) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? between : "") + parts[i];
    return out;
}

// The table's indexes against the table itself. The SQL is built from the
// store's own table, index and column names, quoted: they cannot be bound.
Result<bool> indexes_match(sqlite3* conn, const std::string& table, const std::vector<Index>& indexes) {
    // Without indexes there is nothing to compare, and the SELECT below would have no result
    // columns.
    if (indexes.empty()) return true;
    const std::string from = " FROM " + quoted(table);
    std::vector<std::string> digests;
    digests.reserve(indexes.size());
    // The rowid ties each entry to its row: if two entries swapped their rowids, the keys alone
    // would still match.
    for (const auto& index : indexes)
        digests.push_back(std::string(kDigestFunction) + "(" + joined(index.columns, ", ") + ", rowid)");
    // One pass over the table gives every index's expected digest.
    auto stmt = Statement::prepare(conn, "SELECT " + joined(digests, ", ") + from + " NOT INDEXED");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return false;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const auto* text = sqlite3_column_text(stmt->handle(), static_cast<int>(i));
        expected.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const auto& index = indexes[i];
        // INDEXED BY makes the prepare fail rather than let SQLite choose another index. The index
        // holds its key columns and the rowid, so the digest can be computed from its entries
        // alone.
        const std::string by = from + " INDEXED BY " + quoted(index.name);
        auto found = column_of(conn, "SELECT " + digests[i] + by);
        if (!found) return std::unexpected(std::move(found.error()));
        if (found->size() != 1 || (*found)[0] != expected[i]) return false;
        if (!index.unique) continue;
        // NULLs never clash in a unique index.
        std::vector<std::string> present;
        present.reserve(index.columns.size());
        for (const auto& column : index.columns) present.push_back(column + " IS NOT NULL");
        // One repeated key is enough to fail. For a unique index on (a, b), two rows (1, 2) form a
        // group of 2 and are reported, while two rows (1, NULL) are filtered out first.
        auto twice = column_of(conn, "SELECT 1" + by + " WHERE " + joined(present, " AND ") + " GROUP BY " +
                                         joined(index.columns, ", ") + " HAVING count(*) > 1 LIMIT 1");
        if (!twice) return std::unexpected(std::move(twice.error()));
        if (!twice->empty()) return false;
    }
    return true;
}

}  // namespace

Result<bool> passes_integrity_check(sqlite3* conn) {
    // This comes first because the digests check only that table and index agree, not that pages
    // and records are sound.
    auto structure = says_ok(conn, "PRAGMA quick_check");
    if (!structure || !*structure) return structure;

    // The -1 accepts any number of arguments, as indexes differ in their number of columns.
    int rc = sqlite3_create_function_v2(conn, kDigestFunction, -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                                        digest_step, digest_final, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(conn, rc));

    // Virtual tables are not listed, but the shadow tables that hold their data are. The
    // underscore is escaped because LIKE takes a bare one for any character, which would also skip
    // a name such as "sqliteX".
    auto tables = column_of(conn,
                            "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'shadow') "
                            "AND NOT wr AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    if (!tables) return std::unexpected(std::move(tables.error()));
    // These tables have no rowid for the digest to use.
    auto without_rowid = column_of(conn,
                                   "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', "
                                   "'shadow') AND wr");
    if (!without_rowid) return std::unexpected(std::move(without_rowid.error()));

    for (const auto& table : *without_rowid) {
        auto ok = says_ok(conn, "PRAGMA integrity_check(" + quoted(table) + ")");
        if (!ok || !*ok) return ok;
    }
    for (const auto& table : *tables) {
        auto indexes = indexes_of(conn, table);
        if (!indexes) return std::unexpected(std::move(indexes.error()));
        // Both branches answer alike, so the first table that fails or gives an error ends the
        // check.
        auto ok = *indexes ? indexes_match(conn, table, **indexes)
                           : says_ok(conn, "PRAGMA integrity_check(" + quoted(table) + ")");
        if (!ok || !*ok) return ok;
    }
    return true;
}

}  // namespace kinloom::db
