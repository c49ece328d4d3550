#include "database.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "durable_file.hpp"
#include "encrypt_store.hpp"
#include "migrations.hpp"
#include "statement.hpp"
#include "store_owner.hpp"
#include "sweep.hpp"

namespace kinloom {

namespace {

Status exec_batch(sqlite3* conn, const char* sql) {
    int rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(db::sqlite_error(conn));
    return {};
}

// A plain store is checked at start as before: one from a newer program, or
// another program's file, refuses the start. An encrypted one waits for its key.
Status check_plain_store(const std::string& path) {
    auto conn = db::open_connection(path, SQLITE_OPEN_READONLY);
    if (!conn) return std::unexpected(std::move(conn.error()));
    auto version = db::check_schema_version(conn->get());
    if (!version) return std::unexpected(std::move(version.error()));
    return db::check_owner(conn->get(), *version);
}

// Identity of the key file and its copy on disk: inode, size and time of each.
std::string vault_stamp(const std::string& store_path) {
    std::string stamp;
    for (const std::string& path : {db::key_file_path(store_path), db::key_copy_path(store_path)}) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            stamp += "-|";
            continue;
        }
        stamp += std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
                 std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "|";
    }
    return stamp;
}

}  // namespace

Result<Database> Database::open(const std::string& path) { return prepare(path, false); }

Result<Database> Database::prepare(const std::string& path, bool keyed_by_caller) {
    // SQLCipher registers its exit handler at initialisation: done before any
    // Database exists, it runs after the last Database (a static's too) is gone.
    sqlite3_initialize();
    auto file = db::prepare_store_file(path);
    if (!file) return std::unexpected(std::move(file.error()));
    if (file->plain) {
        // SQLite would refuse a folder or a device when it opens the store;
        // the start refuses it now, as before.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return std::unexpected(AppError::database(SQLITE_CANTOPEN, "unable to open database file"));
        // The store itself is made by the first setup: a start writes nothing.
        if (file->created) {
            ::unlink(path.c_str());
            file->created = false;
        }
        db::sweep_leftovers(path);
        const auto contents = db::store_contents(path);
        if (contents == db::StoreContents::Plain) {
            if (auto ok = check_plain_store(path); !ok) {
                db::remove_if_created(*file);
                return std::unexpected(std::move(ok.error()));
            }
        }
        // Key files beside no store: a wipe or a first setup cut short between
        // its two steps. Either way there is no notebook to open with them.
        if ((contents == db::StoreContents::Empty || contents == db::StoreContents::Missing) &&
            db::key_file_present(path)) {
            if (auto ok = db::remove_key_file(path); !ok) return std::unexpected(std::move(ok.error()));
        }
        // Bytes that are no SQLite file and have no key file beside them are
        // not a notebook this program made.
        if (!keyed_by_caller && contents == db::StoreContents::Encrypted && !db::key_file_present(path))
            return std::unexpected(AppError::database(SQLITE_NOTADB, "file is not a database"));
        db::make_private(*file);
    }
    return Database(std::move(*file));
}

Result<Database> Database::open(const std::string& path, db::RawKey key) {
    auto db = prepare(path, true);
    if (!db) return db;
    if (auto ok = db->open_keyed(key); !ok) return std::unexpected(std::move(ok.error()));
    return db;
}

Status Database::open_keyed(db::RawKey key, const BeforeEncrypting& before, bool* encrypted) {
    auto guard = hold();
    return open_locked(key, before, encrypted);
}

Status Database::open_locked(db::RawKey key, const BeforeEncrypting& before, bool* encrypted) {
    if (conn_) return {};
    const std::string& path = file_.path;
    if (file_.plain) {
        const auto contents = db::store_contents(path);
        if (contents == db::StoreContents::Plain) {
            // The key file when a kill came after it was written, else the store's own row.
            auto vault = db::read_key_file(path);
            if (vault && !*vault) vault = db::read_plain_vault(path);
            if (!vault) return std::unexpected(std::move(vault.error()));
            if (auto ok = db::encrypt_plain_store(path, key, *vault, before); !ok) return ok;
            if (encrypted) *encrypted = true;
            vault_cache_->stamp.clear();
        } else if (contents == db::StoreContents::Missing) {
            // Made owner-only from the first byte, as at start.
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
        }
    }

    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    auto opened = db::open_connection(path, flags);
    if (!opened) return std::unexpected(std::move(opened.error()));
    sqlite3* raw = opened->get();
    sqlite3_busy_timeout(raw, 5000);
    // The key must be the first statement on the connection.
    if (auto ok = db::apply_key(raw, key); !ok) return ok;
    // Decrypted pages kept in memory: without a large cache every scan pays
    // the decryption again. Deleted and wiped text is overwritten, not left
    // in free pages.
    if (auto ok = exec_batch(raw, "PRAGMA cache_size = -65536; PRAGMA secure_delete=ON;"); !ok) return ok;

    // Before anything is written: a store from a newer program, or another
    // program's file, stays untouched. A wrong key reads as "not a database".
    auto version = db::check_schema_version(raw);
    if (!version) return std::unexpected(std::move(version.error()));
    if (auto ours = db::check_owner(raw, *version); !ours) return ours;
    if (auto ok = exec_batch(raw, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;"); !ok) return ok;
    if (auto ok = db::migrate(raw); !ok) return ok;
    db::make_private(file_);
    conn_.reset(opened->release());
    struct stat st {};
    if (file_.plain && ::stat(path.c_str(), &st) == 0) open_file_ = {st.st_dev, st.st_ino};
    open_key_ = std::make_unique<std::array<std::uint8_t, 32>>();
    std::copy(key.begin(), key.end(), open_key_->begin());
    return {};
}

bool Database::same_file() {
    auto guard = hold();
    if (!conn_ || !file_.plain) return true;
    struct stat st {};
    if (::stat(file_.path.c_str(), &st) != 0) return false;
    return open_file_ == std::pair<std::uint64_t, std::uint64_t>{st.st_dev, st.st_ino};
}

std::optional<std::array<std::uint8_t, 32>> Database::key_in_use() {
    auto guard = hold();
    if (!conn_ || !open_key_) return std::nullopt;
    return *open_key_;
}

void Database::forget_key_locked() {
    if (open_key_) OPENSSL_cleanse(open_key_->data(), open_key_->size());
    open_key_.reset();
}

std::string Database::directory() const {
    if (!file_.plain) return {};
    std::string dir = std::filesystem::path(file_.path).parent_path().string();
    return dir.empty() ? "." : dir;
}

void Database::close() {
    auto guard = hold();
    conn_.reset();
    forget_key_locked();
}

Status Database::replace_file(const std::string& fresh, db::RawKey key) {
    auto guard = hold();
    // Closing the last connection folds the -wal into the old file and
    // removes it: no -wal of the old store may meet the new one.
    conn_.reset();
    forget_key_locked();
    ::unlink((file_.path + "-wal").c_str());
    ::unlink((file_.path + "-shm").c_str());
    if (::rename(fresh.c_str(), file_.path.c_str()) != 0) {
        auto reopened = open_locked(key, {}, nullptr);
        if (!reopened) return reopened;
        return std::unexpected(AppError::database(SQLITE_CANTOPEN, "无法替换数据文件"));
    }
    db::sync_folder_of(file_.path);
    return open_locked(key, {}, nullptr);
}

Status Database::destroy() {
    auto guard = hold();
    conn_.reset();
    forget_key_locked();
    vault_cache_->stamp.clear();
    if (!file_.plain) {
        memory_vault_.reset();
        return {};
    }
    // The store first, then its key: a kill between the two leaves a key
    // file and no store, which opens as a new, empty notebook.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((file_.path + suffix).c_str());
    db::sync_folder_of(file_.path);
    return db::remove_key_file(file_.path);
}

Status Database::forget_vault() {
    auto guard = hold();
    vault_cache_->stamp.clear();
    memory_vault_.reset();
    if (!file_.plain) return {};
    return db::remove_key_file(file_.path);
}

Result<std::optional<MasterKeyRow>> Database::read_vault_locked() {
    using Found = std::optional<MasterKeyRow>;
    if (!file_.plain) return memory_vault_;
    const std::string stamp = vault_stamp(file_.path);
    if (!vault_cache_->stamp.empty() && stamp == vault_cache_->stamp) return vault_cache_->record;
    auto record = db::read_key_file(file_.path);
    if (!record || *record) {
        vault_cache_->stamp = stamp;
        vault_cache_->record = record;
        return record;
    }
    // No key file: a store from before encryption holds its vault itself; an
    // encrypted store without its key can never be opened.
    switch (db::store_contents(file_.path)) {
        case db::StoreContents::Plain: return db::read_plain_vault(file_.path);
        case db::StoreContents::Encrypted:
            // Open here, this session keyed it and has no password set yet.
            if (conn_) return Found{};
            return std::unexpected(AppError::master_key_damaged());
        default: return Found{};
    }
}

Database::~Database() {
    if (mutex_) forget_key_locked();
}

}  // namespace kinloom
