/*
 * Replaces a file's content through a sibling file, so a crash leaves either the old bytes or the
 * new ones under the real name. The new bytes are synced before the rename exposes them, and the
 * folder is synced last because the rename is recorded there.
 */
#include "durable_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kinloom::db {

namespace {

int reason() { return errno; }

}  // namespace

void sync_folder_of(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent path; the current folder is synced then.
    int fd = ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool sync_file(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::expected<void, int> write_file_durably(const std::string& path, const std::string& bytes) {
    std::string temporary = path;
    temporary.append(".new");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(reason());
    ::fchmod(fd, 0600);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write returning 0 sets no errno, so EIO stands in. The reason is taken before
            // close and unlink can overwrite errno.
            int why = n < 0 ? reason() : EIO;
            ::close(fd);
            ::unlink(temporary.c_str());
            return std::unexpected(why);
        }
        // A write may take fewer bytes than asked, so the next round continues from here.
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int why = reason();
        ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(why);
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int why = reason();
        ::unlink(temporary.c_str());
        return std::unexpected(why);
    }
    sync_folder_of(path);
    return {};
}

}  // namespace kinloom::db
