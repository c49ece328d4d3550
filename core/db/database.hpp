#pragma once

#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../error.hpp"
#include "../records.hpp"
#include "key_file.hpp"
#include "store_cipher.hpp"
#include "store_file.hpp"

namespace kinloom {

// The vault's record: kinloom.key's values (the store's master_key table
// stays empty once the store is encrypted).
using MasterKeyRow = db::VaultRecord;

// The one connection to the store file. Every operation holds the lock for
// its whole duration; a statement commits on its own unless an operation
// runs several in one transaction (transaction.hpp).
//
// The store is encrypted with the data key, so it is opened only at the
// first unlock (open_keyed); until then the Database knows its path only.
class Database {
public:
    // The start: checks the file and its folder, sweeps what an interrupted
    // encryption or restore left, and refuses a plain store that is not
    // Kinloom's or is newer. The store itself is not opened.
    static Result<Database> open(const std::string& path);
    // open and open_keyed in one (tests and tools).
    static Result<Database> open(const std::string& path, db::RawKey key);

    // Runs before a plain store is encrypted, with its connection (the
    // automatic backup); a failure leaves the store plain and untouched.
    using BeforeEncrypting = std::function<Status(sqlite3* plain)>;

    // Opens the store with the data key: a plain store (from before
    // encryption) is encrypted first, crash-safely, and its vault row moves
    // into the key file; then the schema steps run. Already open: nothing.
    // `encrypted` is set when this call encrypted a plain store.
    Status open_keyed(db::RawKey key, const BeforeEncrypting& before = {}, bool* encrypted = nullptr);
    bool is_open() const { return conn_ != nullptr; }
    // The key the open store is encrypted with (its connection holds it too);
    // none while closed. A setup on an open store wraps this key.
    std::optional<std::array<std::uint8_t, 32>> key_in_use();
    const std::string& path() const { return file_.path; }
    // The data directory (the store's folder); empty for a store not on disk.
    std::string directory() const;

    // Closes the connection (the -wal folded in); the next open_keyed opens again.
    void close();
    // False when the open store's file is no longer the one at its path
    // (another copy of the program restored a backup or started over).
    bool same_file();
    // Replaces the store file by `fresh` (a finished, synced, keyed store
    // file) in one rename, with the connection closed around it; reopens with `key`.
    Status replace_file(const std::string& fresh, db::RawKey key);
    // Destroys the notebook in the time of a few unlinks: the store and its
    // companions, then the key files (every page unreadable from then on). The Database is closed and empty afterwards,
    // as on a first start.
    Status destroy();
    // Removes the vault only (a setup whose store could not be opened).
    Status forget_vault();

    Database(Database&&) noexcept = default;
    Database& operator=(Database&&) noexcept = default;
    ~Database();

    // Contacts
    Result<Contact> create_contact(const CreateContactRequest& req);
    Result<Contact> get_contact(std::string_view id);
    Status update_contact(const UpdateContactRequest& req);
    Status delete_contact(std::string_view id);

    // Relations
    Result<Relation> create_relation(const CreateRelationRequest& req);
    Status delete_relation(std::string_view id);

    // Interactions
    Result<Interaction> create_interaction(const CreateInteractionRequest& req);
    Status delete_interaction(std::string_view id);

    // The list commands' replies, streamed from the statement into compact
    // JSON: the same bytes as append_json over the rows read_all would map,
    // at a fraction of the cost of the records.
    Status append_contacts_json(std::string& out);
    Status append_relations_json(std::string& out);
    Status append_interactions_json(const std::optional<std::string>& contact_id, std::string& out);

    Result<DashboardStats> get_dashboard();

    // Never fails: any read problem gives the fallback values.
    AppSettings get_settings();
    Status save_settings(const AppSettings& settings);

    Result<std::string> export_data();

    // The vault: kinloom.key (its copy when it is damaged), or for a store
    // not yet encrypted the store's own row. True also for a damaged vault,
    // which unlock then names.
    Result<bool> has_master_key();
    Result<MasterKeyRow> get_master_key();
    Status save_master_key(std::string_view salt, std::string_view verifier, std::string_view encrypted_data_key);

    // Runs `fn(sqlite3*)` under the lock; for tests and tools that need the
    // raw connection (integrity checks, rows written "by other means").
    template <class Fn>
    auto with_connection(Fn&& fn) {
        std::lock_guard guard(*mutex_);
        return fn(conn_.get());
    }

private:
    struct Closer {
        void operator()(sqlite3* c) const { sqlite3_close_v2(c); }
    };
    using Connection = std::unique_ptr<sqlite3, Closer>;

    explicit Database(db::StoreFile file) : file_(std::move(file)), mutex_(std::make_unique<std::mutex>()) {}

    std::unique_lock<std::mutex> hold() { return std::unique_lock(*mutex_); }
    static Result<Database> prepare(const std::string& path, bool keyed_by_caller);
    Status open_locked(db::RawKey key, const BeforeEncrypting& before, bool* encrypted);
    Result<std::optional<MasterKeyRow>> read_vault_locked();

    void forget_key_locked();

    db::StoreFile file_;
    Connection conn_;
    std::unique_ptr<std::array<std::uint8_t, 32>> open_key_;
    // The open file's identity (device, inode).
    std::pair<std::uint64_t, std::uint64_t> open_file_{};
    std::unique_ptr<std::mutex> mutex_;
    // The vault of a store that is not a file (":memory:"), kept in memory.
    std::optional<MasterKeyRow> memory_vault_;
    // The key file as last read, by the identity of the two files on disk:
    // the vault is read again only when one of them was replaced.
    struct VaultCache {
        std::string stamp;
        Result<std::optional<MasterKeyRow>> record = std::optional<MasterKeyRow>{};
    };
    std::unique_ptr<VaultCache> vault_cache_ = std::make_unique<VaultCache>();
};

}  // namespace kinloom
