#pragma once

#include <functional>
#include <optional>
#include <string>

#include "../error.hpp"
#include "key_file.hpp"
#include "store_cipher.hpp"

// A store from before encryption, encrypted in place at its first unlock.
namespace kinloom::db {

// The name of the encrypted copy while it is made; one left by a kill is
// never adopted (it opens as an empty store) and is removed at start.
std::string encrypting_path(const std::string& store_path);

// The plain store's vault row: none when it has no row or no such table,
// master_key_damaged when the row is not text.
Result<std::optional<VaultRecord>> read_plain_vault(const std::string& store_path);

// Encrypts the plain store at `path` with `key`: `before` runs on the plain
// connection (the automatic backup), then VACUUM INTO a keyed copy, which
// must pass the integrity check and hold the same rows in every table, the
// same version and application id; synced, `vault` written to the key file,
// then renamed over the store. A kill at any moment leaves either the plain
// store with its vault row, or the encrypted one with its key file.
Status encrypt_plain_store(const std::string& path, RawKey key, const std::optional<VaultRecord>& vault,
                           const std::function<Status(sqlite3*)>& before);

}  // namespace kinloom::db
