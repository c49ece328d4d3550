#include "backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "../vault/age.hpp"

namespace kinloom::commands {

namespace {

namespace age = vault::age;

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// A private temporary file (mode 0600, from mkstemp), removed with whatever
// SQLite put beside it when this goes out of scope, however the work ended.
class TempFile {
public:
    static Result<TempFile> create(const std::string& dir, const char* stem) {
        std::string pattern = (std::filesystem::path(dir) / (std::string(stem) + "XXXXXX")).string();
        int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return std::unexpected(AppError::invalid(system_error("无法创建临时文件")));
        return TempFile(fd, std::move(pattern));
    }

    TempFile(TempFile&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (path_.empty()) return;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((path_ + suffix).c_str());
    }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Gives the file a lasting name: it is no longer removed.
    Status keep_as(const std::string& target) {
        if (::fsync(fd_) != 0 || ::rename(path_.c_str(), target.c_str()) != 0)
            return std::unexpected(AppError::invalid(system_error("无法保存备份文件")));
        path_.clear();
        return {};
    }

private:
    TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    std::string path_;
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

std::string directory_of(const std::string& path) {
    std::string dir = std::filesystem::path(path).parent_path().string();
    return dir.empty() ? "." : dir;
}

// Snapshot, check, encrypt: the snapshot stays in the data directory (no
// copy of the store's plaintext goes anywhere else) and the sealed file is
// written beside its target, then renamed over it.
Status write_backup(Database& db, const std::string& data_dir, const std::string& target,
                    const std::string& passphrase) {
    auto snapshot = TempFile::create(data_dir, ".kinloom-snapshot-");
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    if (auto ok = db::snapshot_into(db, snapshot->path()); !ok) return ok;

    auto sealed = TempFile::create(directory_of(target), ".kinloom-backup-");
    if (!sealed) return std::unexpected(std::move(sealed.error()));
    int in = ::open(snapshot->path().c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::unexpected(AppError::invalid(system_error("无法读取数据快照")));
    // The integrity check and the encryption both only read the snapshot:
    // they run side by side, and the sealed file is kept only if both succeed.
    Status checked;
    std::thread checker([&] { checked = db::check_snapshot(snapshot->path()); });
    auto encrypted = age::encrypt(in, sealed->fd(), passphrase);
    checker.join();
    ::close(in);
    if (!checked) return checked;
    if (!encrypted) return std::unexpected(age_error(encrypted.error()));
    return sealed->keep_as(target);
}

// Decrypts the backup at `path` into `plain` and readies it to replace the store.
Result<StoreCounts> open_backup(const std::string& path, const std::string& passphrase, const TempFile& plain) {
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return std::unexpected(AppError::invalid(system_error("无法打开备份文件")));
    auto decrypted = age::decrypt(in, plain.fd(), passphrase);
    ::close(in);
    if (!decrypted) return std::unexpected(age_error(decrypted.error()));
    return db::prepare_snapshot(plain.path());
}

std::string local_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// backups/before-restore-<time>.age in the data directory, reserved so that
// no earlier automatic backup is ever replaced.
Result<std::string> reserve_automatic_backup(const std::string& data_dir) {
    const std::string dir = (std::filesystem::path(data_dir) / "backups").string();
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(AppError::invalid(system_error("无法创建自动备份目录")));
    const std::string stem = dir + "/before-restore-" + local_timestamp();
    for (int n = 0; n < 100; ++n) {
        std::string name = stem + (n ? "-" + std::to_string(n) : "") + ".age";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) break;
    }
    return std::unexpected(AppError::invalid(system_error("无法创建自动备份文件")));
}

}  // namespace

Status backup_store(AppState& state, const std::string& path, const std::string& passphrase) {
    auto data_dir = db::store_directory(state.db);
    if (!data_dir) return std::unexpected(std::move(data_dir.error()));
    return write_backup(state.db, *data_dir, path, passphrase);
}

Result<std::string> get_data_folder(AppState& state) { return db::store_directory(state.db); }

Result<StoreCounts> inspect_backup(AppState& state, const std::string& path, const std::string& passphrase) {
    auto data_dir = db::store_directory(state.db);
    if (!data_dir) return std::unexpected(std::move(data_dir.error()));
    auto plain = TempFile::create(*data_dir, ".kinloom-restore-");
    if (!plain) return std::unexpected(std::move(plain.error()));
    return open_backup(path, passphrase, *plain);
}

Result<StoreCounts> restore_store(AppState& state, const std::string& path, const std::string& passphrase) {
    auto data_dir = db::store_directory(state.db);
    if (!data_dir) return std::unexpected(std::move(data_dir.error()));
    auto plain = TempFile::create(*data_dir, ".kinloom-restore-");
    if (!plain) return std::unexpected(std::move(plain.error()));
    auto counts = open_backup(path, passphrase, *plain);
    if (!counts) return counts;

    // The current store first, so a restore can always be undone.
    auto automatic = reserve_automatic_backup(*data_dir);
    if (!automatic) return std::unexpected(std::move(automatic.error()));
    if (auto saved = write_backup(state.db, *data_dir, *automatic, passphrase); !saved) {
        ::unlink(automatic->c_str());
        return std::unexpected(std::move(saved.error()));
    }

    if (auto replaced = db::replace_with_snapshot(state.db, plain->path()); !replaced)
        return std::unexpected(std::move(replaced.error()));
    state.lock();
    return counts;
}

}  // namespace kinloom::commands
