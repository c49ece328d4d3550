#pragma once

#include <sqlite3.h>

#include "../error.hpp"

namespace kinloom::db {

// A transaction on the connection, rolled back when it goes out of scope
// uncommitted. A read transaction sees one snapshot of the store for all its
// statements; a write transaction takes the write lock at once, so it never
// fails half-way for another writer.
class Transaction {
public:
    enum class Kind { Read, Write };

    static Result<Transaction> begin(sqlite3* conn, Kind kind);

    Transaction(Transaction&& other) noexcept : conn_(other.conn_) { other.conn_ = nullptr; }
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    ~Transaction();

    Status commit();

private:
    explicit Transaction(sqlite3* conn) : conn_(conn) {}

    sqlite3* conn_;
};

}  // namespace kinloom::db
