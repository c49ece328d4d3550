#include "database.hpp"
#include "statement.hpp"

namespace kinloom {

Status Database::wipe_all() {
    auto guard = hold();
    // No transaction: each delete commits by itself and the batch stops at the first failure.
    int rc = sqlite3_exec(conn_.get(),
                          "DELETE FROM interactions; DELETE FROM relations; DELETE FROM contacts; "
                          "DELETE FROM master_key; DELETE FROM settings; DELETE FROM tag_cadence;",
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(db::sqlite_error(conn_.get(), sqlite3_extended_errcode(conn_.get())));
    return {};
}

}  // namespace kinloom
