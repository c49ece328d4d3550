/*
 * Writes encrypted copies of the store and brings one back. Data moves through socket pairs: for a
 * backup one thread produces store pages while the calling thread encrypts them into a sealed
 * file, and for reading one thread decrypts while the caller collects the bytes in memory. The
 * sealed file gets its final name only after the encryption has succeeded and the contents are
 * synced, so a failed run leaves an existing target as it was. Restoring chains these pieces in a
 * strict order: open the backup, build a new store next to the old one, back up the current store,
 * swap the files, lock.
 */
#include "backup.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

#include "../db/durable_file.hpp"
#include "../vault/age.hpp"

namespace kinloom::commands {

namespace {

namespace age = vault::age;

// Reads errno, so it must be called right after the failing call, before anything else can
// overwrite it.
std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// A bare file name has no parent path, so "a.age" gives "." and "/x/a.age" gives "/x".
std::string directory_of(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

// A file being written that has no name until it is complete and synced
// (O_TMPFILE): a kill leaves nothing behind. Where the file system has no
// O_TMPFILE, a named file with a prefix swept at every start stands in.
class SealedFile {
public:
    // `dir` must be the folder the file will end up in, since neither a hard link nor a rename can
    // cross file systems. Any failure of the nameless open leads to the named fallback, so the
    // error reported is the one from the second attempt.
    static Result<SealedFile> create(const std::string& dir) {
        int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) return SealedFile(fd, {});
        std::string pattern = (std::filesystem::path(dir) / ".kinloom-snapshot-XXXXXX").string();
        // mkostemp replaces the X's in `pattern` in place, so afterwards it holds the real name,
        // which is kept for the later rename, link or unlink.
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return std::unexpected(AppError::invalid(system_error("无法创建临时文件")));
        return SealedFile(fd, std::move(pattern));
    }

    // The source's descriptor becomes -1 so that its destructor doesn't close the file the new
    // object now owns.
    SealedFile(SealedFile&& other) noexcept : fd_(other.fd_), named_(std::move(other.named_)) { other.fd_ = -1; }
    SealedFile& operator=(SealedFile&&) = delete;
    // An object dropped before publishing removes its file: a nameless one vanishes with its last
    // descriptor, a named one has to be unlinked. After publishing, `named_` is empty and only the
    // descriptor is closed.
    ~SealedFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!named_.empty()) ::unlink(named_.c_str());
    }

    int fd() const { return fd_; }

    // Synced, then given `target`, replacing what is there.
    Status publish_over(const std::string& target) {
        // The sync comes before the name, so that after a crash the target can't name contents
        // that never reached the disk.
        if (::fsync(fd_) != 0) return std::unexpected(AppError::invalid(system_error("无法保存备份文件")));
        if (named_.empty()) {
            if (link_as(target)) {
                db::sync_folder_of(target);
                return {};
            }
            // linkat never replaces an existing file; EEXIST therefore means the target is there
            // already, and the slower way below is needed.
            if (errno != EEXIST) return std::unexpected(AppError::invalid(system_error("无法保存备份文件")));
            // A nameless file can only be linked to a new name, then renamed over.
            std::string staging = target + ".partial";
            // Tries "a.age.partial0", then "a.age.partial1" and so on up to 99, passing over names
            // that are taken. An error other than EEXIST would repeat for every candidate, so it
            // ends the loop.
            for (int n = 0; n < 100; ++n) {
                std::string candidate = staging + std::to_string(n);
                if (link_as(candidate)) {
                    // The rename swaps the target in one step: a reader sees the old file or the
                    // new one. If it fails, the staging name is removed and the old target stays.
                    if (::rename(candidate.c_str(), target.c_str()) != 0) {
                        ::unlink(candidate.c_str());
                        return std::unexpected(AppError::invalid(system_error("无法保存备份文件")));
                    }
                    db::sync_folder_of(target);
                    return {};
                }
                if (errno != EEXIST) break;
            }
            return std::unexpected(AppError::invalid(system_error("无法保存备份文件")));
        }
        if (::rename(named_.c_str(), target.c_str()) != 0)
            return std::unexpected(AppError::invalid(system_error("无法保存备份文件")));
        // The temporary name no longer exists after the rename; clearing it keeps the destructor
        // from unlinking it.
        named_.clear();
        db::sync_folder_of(target);
        return {};
    }

    // Synced, then given the first of `names` not taken; the name given.
    Result<std::string> publish_new(const std::function<std::string(int)>& names) {
        if (::fsync(fd_) != 0) return std::unexpected(AppError::invalid(system_error("无法保存自动备份")));
        // `names` is asked with 0, 1, 2 and so on, and must give a different name each time, or
        // the retries would run into the same file again.
        for (int n = 0; n < 100; ++n) {
            std::string name = names(n);
            bool done = false;
            if (named_.empty()) {
                done = link_as(name);
            } else {
                // A link rather than a rename, because a rename would silently replace a file of
                // that name, while a link fails with EEXIST.
                done = ::link(named_.c_str(), name.c_str()) == 0;
                if (done) {
                    ::unlink(named_.c_str());
                    named_.clear();
                }
            }
            if (done) {
                db::sync_folder_of(name);
                return name;
            }
            if (errno != EEXIST) break;
        }
        return std::unexpected(AppError::invalid(system_error("无法创建自动备份文件")));
    }

private:
    SealedFile(int fd, std::string named) : fd_(fd), named_(std::move(named)) {}

    bool link_as(const std::string& name) {
        // The /proc entry is a symbolic link to the open file. AT_SYMLINK_FOLLOW makes linkat link
        // the file itself instead of that entry.
        std::string self = "/proc/self/fd/" + std::to_string(fd_);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }

    // Owned by this object; -1 once it has been moved from.
    int fd_;
    // The temporary file's path, or empty when the file is nameless or has been published. The
    // publishing methods choose their way by it.
    std::string named_;
};

AppError age_error(const age::Failure& failure) {
    switch (failure.fault) {
        case age::Fault::Passphrase: return AppError::invalid(kBackupPasswordWrong);
        case age::Fault::Format: return AppError::invalid(kBackupDamaged);
        case age::Fault::Io: return AppError::invalid("读写备份文件失败: " + failure.description);
        case age::Fault::Crypto: break;
    }
    return AppError::crypto(failure.description);
}

using PageSource = std::function<Status(int fd)>;

// The store's pages go from `source` through a socket straight into the age
// writer: no plain copy of the store touches the disk.
Status seal(const PageSource& source, int out, const std::string& passphrase) {
    // `ends[1]` is the producer's side and `ends[0]` the encrypter's. Both sides must run at once,
    // since the socket buffers only a limited amount and a store larger than that would block a
    // lone writer. Shutting down the producer's side gives the encrypter its end of input.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return std::unexpected(AppError::invalid(system_error("无法创建备份")));
    Status produced;
    std::thread producer([&] {
        produced = source(ends[1]);
        ::shutdown(ends[1], SHUT_WR);
    });
    auto encrypted = age::encrypt(ends[0], out, passphrase);
    // Unblocks a producer whose reader gave up.
    ::shutdown(ends[0], SHUT_RDWR);
    // `produced` is written by the other thread, so it may be read only after the join. The
    // descriptors too must stay open until then.
    producer.join();
    ::close(ends[0]);
    ::close(ends[1]);
    // Checked first because the encrypter sees a normal end of input even when the producer
    // stopped early, so its success alone doesn't show that the whole store went through.
    if (!produced) return produced;
    if (!encrypted) return std::unexpected(age_error(encrypted.error()));
    return {};
}

// The returned function holds a reference, so `db` must outlive it.
PageSource pages_of(Database& db) {
    return [&db](int fd) { return db::stream_store(db, fd); };
}

// The backup's plain store, decrypted into memory only.
Result<std::string> decrypt_to_memory(const std::string& path, const std::string& passphrase) {
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::unexpected(AppError::invalid(system_error("无法打开备份文件")));
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        ::close(in);
        return std::unexpected(AppError::invalid(system_error("无法打开备份文件")));
    }
    // The mirror of sealing: here the worker thread writes into `ends[1]`, and the calling thread
    // must keep draining `ends[0]` or the worker would block on a full socket.
    age::Outcome decrypted;
    std::thread decrypter([&] {
        decrypted = age::decrypt(in, ends[1], passphrase);
        ::shutdown(ends[1], SHUT_WR);
    });
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        // A read interrupted by a signal is repeated; 0 is the end the worker's shutdown causes,
        // and any other error ends the loop as well.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    OPENSSL_cleanse(buffer, sizeof buffer);
    ::shutdown(ends[0], SHUT_RDWR);
    // Only after the join is `decrypted` settled. Until it has been checked, the collected bytes
    // may be just the beginning of the store.
    decrypter.join();
    ::close(ends[0]);
    ::close(ends[1]);
    ::close(in);
    if (!decrypted) {
        // Decryption can fail after part of the plain store has already come through, so that part
        // is wiped before the memory is released.
        OPENSSL_cleanse(bytes.data(), bytes.size());
        return std::unexpected(age_error(decrypted.error()));
    }
    return bytes;
}

Result<db::BackupImage> open_backup(const std::string& path, const std::string& passphrase) {
    auto bytes = decrypt_to_memory(path, passphrase);
    if (!bytes) return std::unexpected(std::move(bytes.error()));
    return db::load_backup_image(std::move(*bytes));
}

std::string local_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // Gives 15 characters, year first, so names of the same kind sort by time. The local clock can
    // show the same second twice when it is set back, which the numbered names in the caller allow
    // for.
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// backups/<kind>-<time>.age in the data directory, named only once whole,
// never replacing an earlier automatic backup.
Result<std::string> write_automatic(const PageSource& source, const std::string& data_dir, const std::string& kind,
                                    const std::string& passphrase) {
    const std::string dir = (std::filesystem::path(data_dir) / "backups").string();
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(AppError::invalid(system_error("无法创建自动备份目录")));
    auto sealed = SealedFile::create(dir);
    if (!sealed) return std::unexpected(std::move(sealed.error()));
    if (auto ok = seal(source, sealed->fd(), passphrase); !ok) return std::unexpected(std::move(ok.error()));
    const std::string stem = dir + "/" + kind + "-" + local_timestamp();
    // The first try is "<kind>-<time>.age"; if that is taken, n = 1 gives "<kind>-<time>-1.age",
    // then "-2" and so on.
    return sealed->publish_new([&](int n) { return stem + (n ? "-" + std::to_string(n) : "") + ".age"; });
}

Result<std::string> data_directory(AppState& state) {
    std::string dir = state.db.directory();
    if (dir.empty()) return std::unexpected(AppError::invalid("数据文件不在磁盘上，无法备份"));
    return dir;
}

}  // namespace

Status backup_store(AppState& state, const std::string& path, const std::string& passphrase) {
    // Only tests that the store is on disk; the sealed file is created in the folder of `path`,
    // not in the data directory.
    if (auto dir = data_directory(state); !dir) return std::unexpected(std::move(dir.error()));
    auto sealed = SealedFile::create(directory_of(path));
    if (!sealed) return std::unexpected(std::move(sealed.error()));
    if (auto ok = seal(pages_of(state.db), sealed->fd(), passphrase); !ok) return ok;
    return sealed->publish_over(path);
}

Status write_encryption_backup(sqlite3* plain, const std::string& data_dir, const std::string& password) {
    auto written = write_automatic([plain](int fd) { return db::stream_pages(plain, fd); }, data_dir,
                                   "before-encryption", password);
    if (!written) return std::unexpected(std::move(written.error()));
    return {};
}

Result<StoreCounts> inspect_backup(AppState&, const std::string& path, const std::string& passphrase) {
    auto image = open_backup(path, passphrase);
    if (!image) return std::unexpected(std::move(image.error()));
    return image->counts;
}

Result<std::string> get_data_folder(AppState& state) { return data_directory(state); }

Result<StoreCounts> restore_store(AppState& state, const std::string& path, const std::string& passphrase) {
    auto data_dir = data_directory(state);
    if (!data_dir) return std::unexpected(std::move(data_dir.error()));
    // The data key is needed to encrypt the new store, so a locked vault ends the restore before
    // the backup is opened or a file is made.
    auto key = state.require_unlocked();
    if (!key) return std::unexpected(std::move(key.error()));
    auto image = open_backup(path, passphrase);
    if (!image) return std::unexpected(std::move(image.error()));

    // The new store is built beside the old one, keyed from its first page,
    // under a prefix swept at start.
    std::string fresh = (std::filesystem::path(*data_dir) / ".kinloom-fresh-XXXXXX").string();
    // Called only to reserve a unique name: the descriptor is closed at once and the builder gets
    // the path.
    int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(AppError::invalid(system_error("无法创建临时文件")));
    ::close(fd);
    // Removes the new store along with the companion files SQLite may have put beside it; names
    // that don't exist are simply passed over.
    auto discard = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((fresh + suffix).c_str());
    };
    if (auto built = db::build_restored_store(*image, fresh, key->span()); !built) {
        discard();
        return std::unexpected(std::move(built.error()));
    }
    // The counts are kept for the reply, and the image's connection is let go before the current
    // store is saved and replaced.
    const StoreCounts counts = image->counts;
    image->conn.reset();

    // The current store first, so a restore can always be undone.
    if (auto saved = write_automatic(pages_of(state.db), *data_dir, "before-restore", passphrase); !saved) {
        discard();
        return std::unexpected(std::move(saved.error()));
    }
    if (auto replaced = state.db.replace_file(fresh, key->span()); !replaced) {
        discard();
        return std::unexpected(std::move(replaced.error()));
    }
    state.lock();
    return counts;
}

}  // namespace kinloom::commands
