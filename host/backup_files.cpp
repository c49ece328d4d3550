#include "backup_files.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "download_names.hpp"
#include "host.hpp"

namespace kinloom::host {

namespace {

// The one backup file the document is handing over, if any. The file has no
// name from the start (O_TMPFILE, else unlinked at once), so nothing is left
// behind however the upload ends, the program killed or the window closed
// included; closing it frees its space. The core reads it through
// /proc/self/fd.
struct Upload {
    // -1 means no upload is open.
    int fd = -1;

    // Opening this path starts a new file description at offset 0, so the chunks written through
    // fd need no rewind before the core reads them. It names the file only inside this process and
    // only while fd stays open.
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }

    // Resetting fd to -1 lets this run again with nothing open, and keeps a reused descriptor
    // number from being closed by mistake.
    void discard() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

int nameless_file(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Some file systems have no O_TMPFILE: a named file, unlinked at once.
    std::string pattern = dir + "/kinloom-upload-XXXXXX";
    // mkostemp replaces the X's in pattern itself, so the unlink below gets the real name.
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

std::string local_timestamp() {
    GDateTime* now = g_date_time_new_now_local();
    gchar* text = g_date_time_format(now, "%Y%m%d-%H%M%S");
    std::string out(text);
    g_free(text);
    g_date_time_unref(now);
    return out;
}

// The host's side of the file commands (core/commands/host_files.cpp): the
// core gates them, decodes their arguments and runs the backups; this finds
// the file in Downloads and keeps the handed-over one.
class BackupFiles final : public HostServices {
public:
    Result<std::string> reserve_backup_file() override {
        const std::string dir = download_directory();
        g_mkdir_with_parents(dir.c_str(), 0777);
        // No file is made ahead: the core names the backup only once it is
        // whole, so a window killed meanwhile leaves nothing in Downloads.
        auto target = free_download_name(dir, "kinloom-backup-" + local_timestamp() + ".age");
        if (!target) return std::unexpected(AppError::io("无法保存到下载文件夹: " + target.error()));
        return target->string();
    }

    void remove_file(const std::string& path) override { ::unlink(path.c_str()); }

    Status begin_upload() override {
        std::lock_guard guard(mutex_);
        upload_.discard();
        int fd = nameless_file(g_get_tmp_dir());
        if (fd < 0) return std::unexpected(AppError::io("无法创建临时文件"));
        upload_.fd = fd;
        return {};
    }

    Status append_upload(const std::string& data) override {
        std::lock_guard guard(mutex_);
        if (upload_.fd < 0) return std::unexpected(AppError::invalid("请先选择备份文件"));
        gsize size = 0;
        guchar* bytes = g_base64_decode(data.c_str(), &size);
        const guchar* p = bytes;
        gsize left = size;
        bool written = true;
        while (left > 0) {
            ssize_t n = ::write(upload_.fd, p, left);
            if (n <= 0) {
                written = false;
                break;
            }
            p += n;
            left -= static_cast<gsize>(n);
        }
        g_free(bytes);
        if (!written) {
            upload_.discard();
            return std::unexpected(AppError::io("无法读取备份文件"));
        }
        return {};
    }

    void discard_upload() override {
        std::lock_guard guard(mutex_);
        upload_.discard();
    }

    Result<std::string> uploaded_path() override {
        std::lock_guard guard(mutex_);
        if (upload_.fd < 0) return std::unexpected(AppError::invalid("请先选择备份文件"));
        return upload_.path();
    }

private:
    std::mutex mutex_;
    Upload upload_;
};

BackupFiles backup_files;

}  // namespace

Reply invoke_from_document(AppState& state, std::string_view name, std::string_view args_json) {
    state.host = &backup_files;
    return kinloom::invoke(state, name, args_json, Caller::Document);
}

}  // namespace kinloom::host
