#include "pair_tokenizer.hpp"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <string_view>

#include "../search_text.hpp"
#include "../utf8.hpp"

namespace kinloom::db {

namespace {

// The tokenizer keeps no settings: one object serves every table.
int create(void*, const char**, int, Fts5Tokenizer** out) {
    static char instance;
    *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer*) {}

bool is_space(std::uint32_t cp) { return cp == ' ' || (cp >= 0x09 && cp <= 0x0D); }

// A character as the index holds it: folded, in UTF-8 (at most four bytes).
struct Folded {
    char bytes[4];
    int length;
};

// Most contents are Chinese and ASCII: a character that folding leaves as it
// is keeps its own bytes, and only ASCII capitals and the full-width block
// are encoded again.
Folded fold_at(std::string_view text, std::size_t at, search_text::CodePoint cp) {
    Folded out{};
    const std::uint32_t folded = search_text::fold(cp.value);
    if (folded == cp.value && cp.length <= 4) {
        std::memcpy(out.bytes, text.data() + at, cp.length);
        out.length = static_cast<int>(cp.length);
        return out;
    }
    std::string encoded;
    append_utf8(encoded, folded);
    std::memcpy(out.bytes, encoded.data(), encoded.size());
    out.length = static_cast<int>(encoded.size());
    return out;
}

int tokenize(Fts5Tokenizer*, void* context, int, const char* text, int length,
             int (*emit)(void*, int, const char*, int, int, int)) {
    const std::string_view input(text, static_cast<std::size_t>(length));
    char token[8];
    Folded previous{};  // length 0 after white space
    std::size_t previous_start = 0;
    for (std::size_t i = 0; i < input.size();) {
        const search_text::CodePoint cp = search_text::code_point_at(input, i);
        if (is_space(search_text::fold(cp.value))) {
            previous.length = 0;
        } else {
            const Folded current = fold_at(input, i, cp);
            if (previous.length != 0) {
                std::memcpy(token, previous.bytes, static_cast<std::size_t>(previous.length));
                std::memcpy(token + previous.length, current.bytes, static_cast<std::size_t>(current.length));
                const int rc = emit(context, 0, token, previous.length + current.length,
                                    static_cast<int>(previous_start), static_cast<int>(i + cp.length));
                if (rc != SQLITE_OK) return rc;
            }
            previous = current;
            previous_start = i;
        }
        i += cp.length;
    }
    return SQLITE_OK;
}

fts5_api* fts5_of(sqlite3* conn) {
    fts5_api* api = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(conn, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK) return nullptr;
    sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return api;
}

}  // namespace

bool add_pair_tokenizer(sqlite3* conn) {
    fts5_api* api = fts5_of(conn);
    if (api == nullptr || api->iVersion < 2) return false;
    fts5_tokenizer methods{create, destroy, tokenize};
    return api->xCreateTokenizer(api, kPairTokenizer, nullptr, &methods, nullptr) == SQLITE_OK;
}

}  // namespace kinloom::db
