// An independent reader of a Kinloom notebook, for the tests: the key file's
// data key unwrapped with libargon2 and OpenSSL called directly, and the
// store opened by a stock SQLCipher 4 build (its own compile of the
// amalgamation with default settings), keyed raw. Nothing of core/ is used.
//
//   store_reader --key STORE PASSWORD     prints the data key in hex
//   store_reader STORE HEXKEY             one JSON request per line on stdin:
//                                         {"sql": "...", "params": [...]}, one
//                                         JSON reply each: {"rows": [[...]]} or
//                                         {"error": "..."}; the connection stays
//                                         open between lines.
#include <argon2.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// EVP_DecodeBlock counts padding as zero bytes, so one byte per trailing "=" is cut off: "QQ=="
// decodes to 3 bytes, less 2, leaving 1. Malformed text gives an empty vector.
std::vector<unsigned char> unbase64(const std::string& text) {
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    std::size_t pad = 0;
    while (pad < text.size() && text[text.size() - 1 - pad] == '=') ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::string hex(const unsigned char* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

// Works from the key files beside STORE and does not open the store itself. Returns 0 only once
// the key is printed.
int print_key(const std::string& store, const std::string& password) {
    const auto folder = std::filesystem::path(store).parent_path();
    json file;
    for (const char* name : {"kinloom.key", "kinloom.key.bak"}) {
        std::ifstream in(folder / name);
        if (!in) continue;
        // With exceptions off, damaged JSON gives a discarded value, which is not an object, so
        // the loop goes on to the .bak copy.
        file = json::parse(in, nullptr, false);
        if (file.is_object()) break;
    }
    if (!file.is_object()) {
        std::fprintf(stderr, "no readable key file\n");
        return 1;
    }
    auto salt = unbase64(file["salt"].get<std::string>());
    unsigned char wrapping[32];
    // Argon2id with 2 passes, 19456 KiB and one lane. These must equal the settings the key was
    // wrapped with; any other value derives a different key, which shows up below as a wrong
    // password.
    if (argon2id_hash_raw(2, 19456, 1, password.data(), password.size(), salt.data(), salt.size(), wrapping, 32) !=
        ARGON2_OK)
        return 1;
    auto all = unbase64(file["encrypted_data_key"].get<std::string>());
    // The layout is a 12-byte nonce, the ciphertext, then a 16-byte tag, 28 bytes besides the
    // ciphertext. A 44-character Base64 key makes 72 bytes: ciphertext from 12 to 56, tag from 56.
    if (all.size() < 28) return 1;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> plain(all.size());
    int n = 0, tail = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, wrapping, all.data());
    EVP_DecryptUpdate(ctx, plain.data(), &n, all.data() + 12, static_cast<int>(all.size() - 28));
    // The tag must be set before the final call, which verifies it. Until that succeeds, the bytes
    // in plain are unverified and must not be used.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, all.data() + all.size() - 16);
    const bool ok = EVP_DecryptFinal_ex(ctx, plain.data() + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        std::fprintf(stderr, "wrong password\n");
        return 1;
    }
    // The wrapped plaintext is the key's own padded Base64.
    auto key = unbase64(std::string(plain.begin(), plain.begin() + n + tail));
    if (key.size() != 32) return 1;
    std::printf("%s\n", hex(key.data(), key.size()).c_str());
    return 0;
}

// A blob is wrapped in an object so that it can't be mistaken for text: bytes 0a ff become
// {"blob":"0aff"}. Text is taken by byte count, so embedded NULs survive.
json value_of(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(stmt, i);
        case SQLITE_FLOAT: return sqlite3_column_double(stmt, i);
        case SQLITE_TEXT:
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        case SQLITE_BLOB:
            return json{{"blob", hex(static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))}};
        default: return nullptr;
    }
}

// Prepares one statement per request; text after the first statement is not run.
json run(sqlite3* conn, const json& request) {
    const std::string sql = request.value("sql", "");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return json{{"error", sqlite3_errmsg(conn)}};
    if (auto params = request.find("params"); params != request.end()) {
        int index = 1;
        // Integers are tested first, because is_number also holds for them. Booleans, nulls,
        // arrays and objects bind as NULL. SQLITE_TRANSIENT makes SQLite copy the text, since the
        // temporary string dies with its statement.
        for (const auto& p : *params) {
            if (p.is_number_integer())
                sqlite3_bind_int64(stmt, index, p.get<std::int64_t>());
            else if (p.is_number())
                sqlite3_bind_double(stmt, index, p.get<double>());
            else if (p.is_string())
                sqlite3_bind_text(stmt, index, p.get<std::string>().c_str(), -1, SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(stmt, index);
            ++index;
        }
    }
    json rows = json::array();
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        json row = json::array();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) row.push_back(value_of(stmt, i));
        rows.push_back(std::move(row));
    }
    // Finalized on success and failure alike, as an open statement would keep the connection from
    // closing. If a step failed, the rows gathered so far are dropped and only the error is
    // returned.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return json{{"error", sqlite3_errmsg(conn)}};
    return json{{"rows", rows}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--key") return print_key(argv[2], argv[3]);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s --key STORE PASSWORD | %s STORE HEXKEY\n", argv[0], argv[0]);
        return 2;
    }
    sqlite3* conn = nullptr;
    if (sqlite3_open_v2(argv[1], &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return 1;
    // A lock held by another connection is reported at once instead of being waited for.
    sqlite3_busy_timeout(conn, 0);
    // The x'...' form makes SQLCipher take the hex digits as the key itself, with no passphrase
    // derivation. It must come before anything reads the file; a wrong key shows up as an error in
    // the first reply that needs the file.
    const std::string pragma = std::string("PRAGMA key = \"x'") + argv[2] + "'\"";
    sqlite3_exec(conn, pragma.c_str(), nullptr, nullptr, nullptr);
    std::string line;
    while (std::getline(std::cin, line)) {
        json request = json::parse(line, nullptr, false);
        // A bad line still gets a reply, so replies match input lines one for one.
        json reply = request.is_object() ? run(conn, request) : json{{"error", "bad request"}};
        // std::endl flushes, so a caller waiting on a pipe gets this reply before it sends the
        // next request.
        std::cout << reply.dump() << std::endl;
    }
    sqlite3_close(conn);
    return 0;
}
