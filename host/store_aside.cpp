#include "store_aside.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace kinloom::host {

namespace {

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The store's key files (kinloom.key and its copy) go with it: a new
// notebook must not meet the old one's keys. Their names once set aside.
std::string key_file(const std::string& store, bool copy) {
    const auto folder = std::filesystem::path(store).parent_path();
    return (folder / (copy ? "kinloom.key.bak" : "kinloom.key")).string();
}
std::string aside_key(const std::string& aside, bool copy) { return aside + (copy ? ".key.bak" : ".key"); }

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string local_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Never over an existing file, also where the file system has no RENAME_NOREPLACE.
bool move_without_replacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// A base name free for the store and every companion.
std::string free_name(const std::string& store) {
    const std::string stem = store + ".set-aside-" + local_timestamp();
    for (int n = 0;; ++n) {
        std::string name = stem + (n ? "-" + std::to_string(n) : "");
        bool taken = exists(name);
        for (const char* suffix : kCompanions) taken = taken || exists(name + suffix);
        taken = taken || exists(aside_key(name, false)) || exists(aside_key(name, true));
        if (!taken) return name;
    }
}

}  // namespace

std::expected<std::string, std::string> set_store_aside(const std::string& store) {
    const std::string aside = free_name(store);
    for (bool copy : {false, true}) {
        if (exists(key_file(store, copy)) && !move_without_replacing(key_file(store, copy), aside_key(aside, copy))) {
            std::string reason = key_file(store, copy) + ": " + std::strerror(errno);
            put_store_back(store, aside);
            return std::unexpected(reason);
        }
    }
    for (const char* suffix : kCompanions) {
        if (exists(store + suffix) && !move_without_replacing(store + suffix, aside + suffix)) {
            std::string reason = store + suffix + ": " + std::strerror(errno);
            put_store_back(store, aside);
            return std::unexpected(reason);
        }
    }
    if (!move_without_replacing(store, aside)) {
        std::string reason = store + ": " + std::strerror(errno);
        put_store_back(store, aside);
        return std::unexpected(reason);
    }
    // Whatever an older program left them at, the user's data stays theirs alone.
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".key", ".key.bak"}) {
        struct stat st {};
        const std::string name = aside + suffix;
        if (::lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(name.c_str(), st.st_mode & 0700);
    }
    return aside;
}

void put_store_back(const std::string& store, const std::string& aside) {
    // Once the store itself was moved, what is at its name now is new.
    if (exists(aside)) {
        ::unlink(store.c_str());
        for (const char* suffix : kCompanions) ::unlink((store + suffix).c_str());
        for (bool copy : {false, true}) ::unlink(key_file(store, copy).c_str());
        move_without_replacing(aside, store);
    }
    for (bool copy : {false, true}) {
        if (exists(aside_key(aside, copy))) move_without_replacing(aside_key(aside, copy), key_file(store, copy));
    }
    for (const char* suffix : kCompanions) {
        if (exists(aside + suffix)) move_without_replacing(aside + suffix, store + suffix);
    }
}

}  // namespace kinloom::host
