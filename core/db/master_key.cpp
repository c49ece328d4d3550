#include "database.hpp"
#include "rows.hpp"

namespace kinloom {

Result<bool> Database::has_master_key() {
    auto guard = hold();
    auto stmt = db::Statement::prepare(conn_.get(), "SELECT COUNT(*) FROM master_key");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    if (!*row) return false;
    auto n = stmt->int64(0);
    if (!n) return std::unexpected(std::move(n.error()));
    return *n > 0;
}

Result<MasterKeyRow> Database::get_master_key() {
    auto guard = hold();
    // No readable table or no row: the vault has no password. A row that is
    // there but not text is damaged, which setup (refusing while a row
    // exists) and unlock must agree on.
    auto stmt =
        db::Statement::prepare(conn_.get(), "SELECT salt, verifier, encrypted_data_key FROM master_key WHERE id = 1");
    if (!stmt) return std::unexpected(AppError::master_password_not_set());
    auto row = stmt->step();
    if (!row || !*row) return std::unexpected(AppError::master_password_not_set());
    MasterKeyRow out;
    if (!db::read_texts(*stmt, {&out.salt, &out.verifier, &out.encrypted_data_key}))
        return std::unexpected(AppError::master_key_damaged());
    return out;
}

Status Database::save_master_key(std::string_view salt, std::string_view verifier,
                                 std::string_view encrypted_data_key) {
    auto guard = hold();
    auto stmt = db::Statement::prepare(
        conn_.get(),
        "INSERT OR REPLACE INTO master_key (id, salt, verifier, encrypted_data_key) VALUES (1, ?1, ?2, ?3)");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = db::bind_texts(*stmt, {salt, verifier, encrypted_data_key}); !ok) return ok;
    return stmt->run();
}

}  // namespace kinloom
