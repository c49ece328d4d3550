#pragma once

#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../error.hpp"
#include "../records.hpp"

namespace kinloom {

// The vault's single row, as stored.
struct MasterKeyRow {
    std::string salt;
    std::string verifier;
    std::string encrypted_data_key;
};

// The one connection to the store file. Every operation holds the lock for
// its whole duration; a statement commits on its own unless an operation
// runs several in one transaction (transaction.hpp).
class Database {
public:
    static Result<Database> open(const std::string& path);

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
    Status wipe_all();

    // Vault row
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

    explicit Database(Connection conn) : conn_(std::move(conn)), mutex_(std::make_unique<std::mutex>()) {}

    std::unique_lock<std::mutex> hold() { return std::unique_lock(*mutex_); }

    Connection conn_;
    std::unique_ptr<std::mutex> mutex_;
};

}  // namespace kinloom
