#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "../error.hpp"

// The store's encryption: a standard SQLCipher 4 database (its default
// settings) keyed with the 32-byte data key given raw, so any SQLCipher 4
// opens it given that key.
namespace kinloom::db {

using RawKey = std::span<const std::uint8_t, 32>;

struct ConnectionCloser {
    void operator()(sqlite3* c) const { sqlite3_close_v2(c); }
};
using OwnedConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

// What the file at `path` holds, from its first bytes.
enum class StoreContents { Missing, Empty, Plain, Encrypted };
StoreContents store_contents(const std::string& path);

// Opens `path` (extended codes on, no mutex, URIs allowed).
Result<OwnedConnection> open_connection(const std::string& path, int flags);

// The first statement on a new connection: the key, given raw.
Status apply_key(sqlite3* conn, RawKey key);

// The key as SQLCipher takes a raw key: x'<64 hex digits>'.
std::string raw_key_text(RawKey key);

// A URI naming `path` keyed with `key`, for VACUUM INTO and ATTACH.
std::string keyed_uri(const std::string& path, RawKey key);

// Overwrites a string that held key material.
void wipe(std::string& text);

}  // namespace kinloom::db
