#include "backup_files.hpp"

#include <fcntl.h>
#include <glib.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "commands/backup.hpp"
#include "download_names.hpp"
#include "host.hpp"
#include "json_writer.hpp"

namespace kinloom::host {

namespace {

// The one backup file the document is handing over, if any. The file has no
// name from the start (O_TMPFILE, else unlinked at once), so nothing is left
// behind however the upload ends, the program killed or the window closed
// included; closing it frees its space. The core reads it through
// /proc/self/fd.
struct Upload {
    int fd = -1;

    std::string path() const { return "/proc/self/fd/" + std::to_string(fd); }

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
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

std::mutex upload_mutex;
Upload upload;

Reply refuse(std::string_view text) { return {false, json_out::quote(text)}; }

// The arguments object, or nothing when it is not one.
std::optional<nlohmann::json> parse_args(std::string_view args_json) {
    auto args = nlohmann::json::parse(args_json, nullptr, false);
    if (args.is_discarded() || !args.is_object()) return std::nullopt;
    return args;
}

std::optional<std::string> text_arg(const nlohmann::json& args, const char* key) {
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Runs a core command on a path the host chose.
Reply invoke_on_path(AppState& state, const char* command, const std::string& path, std::string passphrase) {
    std::string args = nlohmann::json{{"path", path}, {"passphrase", passphrase}}.dump();
    Reply reply = kinloom::invoke(state, command, std::string_view(args));
    OPENSSL_cleanse(args.data(), args.size());
    OPENSSL_cleanse(passphrase.data(), passphrase.size());
    return reply;
}

std::string local_timestamp() {
    GDateTime* now = g_date_time_new_now_local();
    gchar* text = g_date_time_format(now, "%Y%m%d-%H%M%S");
    std::string out(text);
    g_free(text);
    g_date_time_unref(now);
    return out;
}

Reply save_backup(AppState& state, const nlohmann::json& args) {
    auto passphrase = text_arg(args, "passphrase");
    if (!passphrase) return refuse("invalid args: save_backup needs a passphrase");
    const std::string dir = download_directory();
    g_mkdir_with_parents(dir.c_str(), 0777);
    auto reserved = reserve_download_file(dir, "kinloom-backup-" + local_timestamp() + ".age");
    if (!reserved) return refuse("无法保存到下载文件夹: " + reserved.error());
    Reply reply = invoke_on_path(state, "backup_store", reserved->string(), std::move(*passphrase));
    if (!reply.ok) {
        ::unlink(reserved->c_str());
        return reply;
    }
    return {true, "{\"fileName\":" + json_out::quote(reserved->filename().string()) + "}"};
}

Reply begin_upload() {
    std::lock_guard guard(upload_mutex);
    upload.discard();
    int fd = nameless_file(g_get_tmp_dir());
    if (fd < 0) return refuse("无法创建临时文件");
    upload.fd = fd;
    return {true, "null"};
}

Reply discard_upload() {
    std::lock_guard guard(upload_mutex);
    upload.discard();
    return {true, "null"};
}

Reply append_upload(const nlohmann::json& args) {
    auto data = text_arg(args, "data");
    if (!data) return refuse("invalid args: upload_backup_chunk needs data");
    std::lock_guard guard(upload_mutex);
    if (upload.fd < 0) return refuse("请先选择备份文件");
    gsize size = 0;
    guchar* bytes = g_base64_decode(data->c_str(), &size);
    const guchar* p = bytes;
    gsize left = size;
    bool written = true;
    while (left > 0) {
        ssize_t n = ::write(upload.fd, p, left);
        if (n <= 0) {
            written = false;
            break;
        }
        p += n;
        left -= static_cast<gsize>(n);
    }
    g_free(bytes);
    if (!written) {
        upload.discard();
        return refuse("无法读取备份文件");
    }
    return {true, "null"};
}

// Only a preview that succeeded keeps the upload, for the restore that may
// follow; after a failure the document sends the file again.
Reply on_upload(AppState& state, const char* command, const nlohmann::json& args) {
    auto passphrase = text_arg(args, "passphrase");
    std::lock_guard guard(upload_mutex);
    if (upload.fd < 0) return refuse("请先选择备份文件");
    if (!passphrase) {
        upload.discard();
        return refuse(std::string("invalid args: ") + command + " needs a passphrase");
    }
    Reply reply = invoke_on_path(state, command, upload.path(), std::move(*passphrase));
    if (!reply.ok || std::string_view(command) == "restore_store") upload.discard();
    return reply;
}

}  // namespace

std::optional<Reply> answer_upload(std::string_view name, std::string_view args_json) {
    if (name != "upload_backup_begin" && name != "upload_backup_chunk" && name != "upload_backup_discard")
        return std::nullopt;
    auto args = parse_args(args_json);
    if (!args) return refuse("invalid args: " + std::string(name) + " takes an object");
    if (name == "upload_backup_begin") return begin_upload();
    if (name == "upload_backup_chunk") return append_upload(*args);
    return discard_upload();
}

Reply restore_upload_into_new_store(AppState& state, std::string_view args_json) {
    auto args = parse_args(args_json);
    auto passphrase = args ? text_arg(*args, "passphrase") : std::nullopt;
    std::lock_guard guard(upload_mutex);
    if (upload.fd < 0) return refuse("请先选择备份文件");
    if (!passphrase) {
        upload.discard();
        return refuse("invalid args: restore_uploaded_backup needs a passphrase");
    }
    // The store was made a moment ago for this restore: no vault to pass.
    auto counts = commands::restore_store(state, upload.path(), *passphrase);
    OPENSSL_cleanse(passphrase->data(), passphrase->size());
    upload.discard();
    if (!counts) return refuse(counts.error().message());
    std::string out;
    append_json(out, *counts);
    return {true, std::move(out)};
}

Reply invoke_from_document(AppState& state, std::string_view name, std::string_view args_json) {
    if (name == "backup_store" || name == "restore_store" || name == "inspect_backup")
        return refuse("invoke refused: " + std::string(name) + " names a file, so only the headless runner may use it");
    if (auto reply = answer_upload(name, args_json)) return std::move(*reply);
    const bool ours = name == "save_backup" || name == "inspect_uploaded_backup" || name == "restore_uploaded_backup";
    if (!ours) return kinloom::invoke(state, name, args_json);

    auto args = parse_args(args_json);
    if (!args) return refuse("invalid args: " + std::string(name) + " takes an object");
    if (name == "save_backup") return save_backup(state, *args);
    if (name == "inspect_uploaded_backup") return on_upload(state, "inspect_backup", *args);
    return on_upload(state, "restore_store", *args);
}

}  // namespace kinloom::host
