#include "backup_target.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

namespace kinloom::commands {

namespace {

constexpr const char* kStoreSuffixes[] = {"", "-wal", "-shm", "-journal"};

std::string store_file(Database& db) {
    return db.with_connection([](sqlite3* conn) {
        const char* name = sqlite3_db_filename(conn, "main");
        return std::string(name ? name : "");
    });
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The path with its folder resolved, so another spelling of the store's own
// name (a "..", a linked folder) still reads as the store's.
std::string resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path p(path);
    auto folder = std::filesystem::weakly_canonical(p.parent_path().empty() ? "." : p.parent_path(), error);
    if (error) return path;
    return (folder / p.filename()).string();
}

}  // namespace

Status check_backup_target(Database& db, const std::string& target) {
    const auto refused = std::unexpected(AppError::invalid(kCannotOverwrite));
    const std::string store = store_file(db);
    const std::string where = resolved(target);
    for (const char* suffix : kStoreSuffixes) {
        if (!store.empty() && where == resolved(store + suffix)) return refused;
    }

    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        // A new name; any other failure shows when the file is written.
        return {};
    }
    if (!S_ISREG(st.st_mode)) return refused;
    for (const char* suffix : kStoreSuffixes) {
        struct stat own {};
        if (!store.empty() && ::stat((store + suffix).c_str(), &own) == 0 && same_file(st, own)) return refused;
    }
    return {};
}

}  // namespace kinloom::commands
