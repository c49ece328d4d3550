/*
 * Tells plain stores from encrypted ones, opens connections and puts the raw key into the forms
 * SQLCipher reads. An encrypted store needs open_connection and then apply_key before any other
 * statement. Strings returned with the key in them are the caller's to wipe.
 */
#include "store_cipher.hpp"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "pair_tokenizer.hpp"
#include "statement.hpp"

namespace kinloom::db {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Two digits per byte, high half first: 0x4B gives "4B". Reserving all 64 keeps the string from
// moving as it grows and leaving digits in freed memory.
std::string hex(RawKey key) {
    std::string out;
    out.reserve(64);
    for (std::uint8_t byte : key) {
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

// Bytes with a meaning in a URI, such as '?', '#' and '%', must not end or alter the path; a space
// becomes %20.
void append_uri_path(std::string& out, const std::string& path) {
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
}

}  // namespace

StoreContents store_contents(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return StoreContents::Missing;
    char head[16] = {};
    ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // The literal's 15 characters and its closing zero make up the 16 bytes compared.
    if (n <= 0) return StoreContents::Empty;
    // SQLCipher's first 16 bytes are the file's random salt, never this.
    if (n == 16 && std::memcmp(head, "SQLite format 3", 16) == 0) return StoreContents::Plain;
    return StoreContents::Encrypted;
}

Result<OwnedConnection> open_connection(const std::string& path, int flags) {
    const bool plain = path == ":memory:" || store_contents(path) == StoreContents::Plain;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before the result is checked, since SQLite can hand out a handle even when opening
    // fails, and that too must be closed.
    OwnedConnection conn(raw);
    if (rc != SQLITE_OK)
        return std::unexpected(raw ? sqlite_error(raw, rc) : AppError::database(rc, sqlite3_errstr(rc)));
    sqlite3_extended_result_codes(raw, 1);
    // The contents' pairs index needs its tokenizer on every connection that
    // reads or writes it; an encrypted store's takes it once keyed (apply_key),
    // since nothing may run on it before.
    if (plain) add_pair_tokenizer(raw);
    return conn;
}

std::string raw_key_text(RawKey key) {
    std::string digits = hex(key);
    std::string out = "x'" + digits + "'";
    wipe(digits);
    return out;
}

// Success does not prove the key right: SQLCipher finds a wrong one only when it first reads the
// database.
Status apply_key(sqlite3* conn, RawKey key) {
    std::string text = raw_key_text(key);
    std::string sql = "PRAGMA key = \"" + text + "\"";
    wipe(text);
    int rc = sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr);
    wipe(sql);
    if (rc != SQLITE_OK) return std::unexpected(sqlite_error(conn));
    // A keyed connection could not take the tokenizer as it opened.
    add_pair_tokenizer(conn);
    return {};
}

std::string keyed_uri(const std::string& path, RawKey key) {
    std::string out = "file:";
    append_uri_path(out, path);
    std::string digits = hex(key);
    // %27 is the quote mark, so the parameter decodes to the x'...' form.
    out += "?key=x%27" + digits + "%27";
    wipe(digits);
    return out;
}

void wipe(std::string& text) {
    // OPENSSL_cleanse is not optimised away as a plain memset may be. It must precede clear(),
    // which sets the size to 0.
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

}  // namespace kinloom::db
