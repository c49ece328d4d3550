#pragma once

#include <optional>
#include <string>

#include "../error.hpp"

// The vault outside the store: kinloom.key beside kinloom.db, and its copy
// kinloom.key.bak. The store is encrypted with the data key, so it cannot
// hold the record needed to open it.
namespace kinloom::db {

// The vault's values, in their stored encodings.
struct VaultRecord {
    std::string salt;
    std::string verifier;
    std::string encrypted_data_key;
    friend bool operator==(const VaultRecord&, const VaultRecord&) = default;
};

inline constexpr const char* kKeyFileName = "kinloom.key";

// The key file and its copy for the store at `store_path`.
std::string key_file_path(const std::string& store_path);
std::string key_copy_path(const std::string& store_path);

// The file's bytes for `record`: one line of UTF-8 JSON.
std::string encode_key_file(const VaultRecord& record);
// None when `text` is not a whole, well-formed key file of version 1.
std::optional<VaultRecord> decode_key_file(std::string_view text);

// What the two files hold: the key file, else its copy. None when neither
// exists; master_key_damaged when one exists and neither can be read.
Result<std::optional<VaultRecord>> read_key_file(const std::string& store_path);

// Both files, each written whole (temporary name, fsync, rename, fsync of
// the folder), mode 0600, the key file first: a crash leaves at least one
// of them whole, old or new.
Status write_key_file(const std::string& store_path, const VaultRecord& record);

// Removes both files and makes the removal durable: without them the data
// key, and so every page of the store, is gone.
Status remove_key_file(const std::string& store_path);

// True when either file is there, readable or not.
bool key_file_present(const std::string& store_path);

}  // namespace kinloom::db
