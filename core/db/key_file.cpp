/*
 * Keeps the vault record in two small JSON files beside the store, with the same bytes in both.
 * Writing, reading and removing go through the key file first and its copy second. A read takes
 * the first file that decodes, so a damaged key file is covered by its copy. Absent and unreadable
 * are kept apart throughout, because only absence may be taken to mean that no record was ever
 * saved.
 */
#include "key_file.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "durable_file.hpp"

namespace kinloom::db {

namespace {

// Larger than any record this program writes by far; a bigger file is no key file.
constexpr std::size_t kMaxKeyFileSize = std::size_t{64} * 1024;

// `present` stays false only when the path does not exist. A file that may not be opened, is a
// symbolic link or is too large counts as present with no text, which read_key_file needs to
// report damage.
std::optional<std::string> read_small_file(const std::string& path, bool& present) {
    present = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        present = errno != ENOENT;
        return std::nullopt;
    }
    present = true;
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // The size is checked before the append: 65536 bytes in all are accepted, one more is
        // refused. Only n == 0, the end of the file, returns the text; a read error returns none.
        if (n <= 0 || text.size() + static_cast<std::size_t>(n) > kMaxKeyFileSize) {
            ::close(fd);
            if (n == 0) return text;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// A field that is missing, not a string or empty makes the whole record invalid.
bool text_field(const nlohmann::json& object, const char* name, std::string& out) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return !out.empty();
}

}  // namespace

std::string key_file_path(const std::string& store_path) {
    return (std::filesystem::path(store_path).parent_path() / kKeyFileName).string();
}

std::string key_copy_path(const std::string& store_path) { return key_file_path(store_path) + ".bak"; }

std::string encode_key_file(const VaultRecord& record) {
    using nlohmann::json;
    // dump() adds the quotes and escapes to a value, and throws if it is not valid UTF-8.
    return "{\"version\": 1, \"cipher\": \"sqlcipher4\", \"salt\": " + json(record.salt).dump() +
           ", \"verifier\": " + json(record.verifier).dump() +
           ", \"encrypted_data_key\": " + json(record.encrypted_data_key).dump() + "}\n";
}

std::optional<VaultRecord> decode_key_file(std::string_view text) {
    // With exceptions turned off, malformed JSON comes back as a discarded value.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    auto version = value.find("version");
    if (version == value.end() || !version->is_number_integer() || *version != 1) return std::nullopt;
    auto cipher = value.find("cipher");
    if (cipher == value.end() || !cipher->is_string() || *cipher != "sqlcipher4") return std::nullopt;
    VaultRecord record;
    if (!text_field(value, "salt", record.salt) || !text_field(value, "verifier", record.verifier) ||
        !text_field(value, "encrypted_data_key", record.encrypted_data_key))
        return std::nullopt;
    return record;
}

Result<std::optional<VaultRecord>> read_key_file(const std::string& store_path) {
    bool any = false;
    for (const std::string& path : {key_file_path(store_path), key_copy_path(store_path)}) {
        bool present = false;
        auto text = read_small_file(path, present);
        any = any || present;
        if (!text) continue;
        if (auto record = decode_key_file(*text)) return record;
    }
    // A missing key file beside an undecodable copy ends here as damage; two missing files give
    // the empty record below.
    if (any) return std::unexpected(AppError::master_key_damaged());
    return std::optional<VaultRecord>{};
}

Status write_key_file(const std::string& store_path, const VaultRecord& record) {
    const std::string bytes = encode_key_file(record);
    for (const std::string& path : {key_file_path(store_path), key_copy_path(store_path)}) {
        // A failure on the key file returns before the copy is touched.
        if (auto ok = write_file_durably(path, bytes); !ok) {
            // Worded as a full store is, since that is what the user must fix.
            if (ok.error() == ENOSPC || ok.error() == EDQUOT)
                return std::unexpected(AppError::database(SQLITE_FULL, "磁盘空间不足"));
            return std::unexpected(AppError::crypto("无法保存主密码记录: " + std::string(std::strerror(ok.error()))));
        }
    }
    return {};
}

Status remove_key_file(const std::string& store_path) {
    for (const std::string& path : {key_file_path(store_path), key_copy_path(store_path)}) {
        // A file already gone counts as removed, so a removal cut short can be repeated. One sync
        // after the loop serves both, as they share a folder.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return std::unexpected(AppError::crypto("无法删除主密码记录: " + std::string(std::strerror(errno))));
    }
    sync_folder_of(key_file_path(store_path));
    return {};
}

bool key_file_present(const std::string& store_path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present, as it does when read.
    return ::lstat(key_file_path(store_path).c_str(), &st) == 0 || ::lstat(key_copy_path(store_path).c_str(), &st) == 0;
}

}  // namespace kinloom::db
