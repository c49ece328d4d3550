/*
 * Tells whether a master password is set, and reads and saves its record, under the database's
 * guard. A store on file keeps the record in the key files, any other in memory_vault_.
 */
#include "database.hpp"
#include "rows.hpp"

namespace kinloom {

Result<bool> Database::has_master_key() {
    auto guard = hold();
    auto vault = read_vault_locked();
    if (!vault) {
        // A damaged record still proves that a password was set; get_master_key passes the damage
        // on as an error.
        if (vault.error().kind() == AppError::Kind::MasterKeyDamaged) return true;
        return std::unexpected(std::move(vault.error()));
    }
    return vault->has_value();
}

Result<MasterKeyRow> Database::get_master_key() {
    auto guard = hold();
    auto vault = read_vault_locked();
    if (!vault) return std::unexpected(std::move(vault.error()));
    if (!*vault) return std::unexpected(AppError::master_password_not_set());
    return **vault;
}

Status Database::save_master_key(std::string_view salt, std::string_view verifier,
                                 std::string_view encrypted_data_key) {
    auto guard = hold();
    MasterKeyRow row{std::string(salt), std::string(verifier), std::string(encrypted_data_key)};
    if (file_.plain) {
        if (auto ok = db::write_key_file(file_.path, row); !ok) return ok;
        // Reached only once both files are written.
        vault_cache_->stamp.clear();
    } else {
        memory_vault_ = row;
    }
    return {};
}

}  // namespace kinloom
