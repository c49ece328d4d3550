#include "database.hpp"
#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom {

Status Database::wipe_all() {
    auto guard = hold();
    // All or nothing: a wipe cut short (killed, full disk) leaves the notebook
    // whole, never a half-emptied one that still unlocks.
    auto transaction = db::Transaction::begin(conn_.get(), db::Transaction::Kind::Write);
    if (!transaction) return std::unexpected(std::move(transaction.error()));
    int rc = sqlite3_exec(conn_.get(),
                          "DELETE FROM interactions; DELETE FROM relations; DELETE FROM contacts; "
                          "DELETE FROM master_key; DELETE FROM settings; DELETE FROM tag_cadence; "
                          "DELETE FROM preferences; "
                          // The contents' indexes keep no text of the entries gone.
                          "INSERT INTO interactions_fts(interactions_fts) VALUES ('delete-all'); "
                          "INSERT INTO interactions_pairs(interactions_pairs) VALUES ('delete-all');",
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(db::sqlite_error(conn_.get()));
    return transaction->commit();
}

}  // namespace kinloom
