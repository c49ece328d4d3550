#include "store_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kinloom::db {

namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm"};

bool is_plain_path(const std::string& path) {
    return !path.empty() && path != ":memory:" && !path.starts_with("file:");
}

std::string folder_of(const std::string& path) {
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

void tighten(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const mode_t mode = st.st_mode & 0700;
    if ((st.st_mode & 07777) != mode) ::chmod(path.c_str(), mode);
}

}  // namespace

Result<StoreFile> prepare_store_file(const std::string& path) {
    StoreFile file{path, is_plain_path(path), false};
    if (!file.plain) return file;

    // SQLite would open a read-only file read-only and fail every later
    // write, and make a read-only -shm that outlives the user's fix.
    const std::string folder = folder_of(path);
    const bool present = exists(path);
    if (present && !writable(path)) {
        if (errno == EACCES || errno == EROFS)
            return std::unexpected(AppError::store_refused("数据文件是只读的: " + path));
    }
    for (const char* suffix : kCompanions) {
        const std::string companion = path + suffix;
        if (exists(companion) && !writable(companion) && (errno == EACCES || errno == EROFS))
            return std::unexpected(AppError::store_refused("数据文件是只读的: " + companion));
    }
    // The -wal and -shm files are made beside the store.
    if (exists(folder) && !writable(folder) && (errno == EACCES || errno == EROFS))
        return std::unexpected(AppError::store_refused("数据文件夹是只读的: " + folder));

    if (!present) {
        // Made here, owner-only from the first byte; SQLite gives -wal and -shm the same mode.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            file.created = true;
        }
        // Otherwise SQLite meets the same problem and reports it.
    }
    return file;
}

void make_private(const StoreFile& file) {
    if (!file.plain) return;
    tighten(file.path);
    for (const char* suffix : kCompanions) tighten(file.path + suffix);
}

void remove_if_created(const StoreFile& file) {
    if (!file.plain || !file.created) return;
    for (const char* suffix : kCompanions) ::unlink((file.path + suffix).c_str());
    ::unlink(file.path.c_str());
}

}  // namespace kinloom::db
