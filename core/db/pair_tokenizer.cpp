#include "pair_tokenizer.hpp"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <string_view>

#include "../search_text.hpp"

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

int tokenize(Fts5Tokenizer*, void* context, int, const char* text, int length,
             int (*emit)(void*, int, const char*, int, int, int)) {
    const std::string_view input(text, static_cast<std::size_t>(length));
    std::string token;
    std::string previous;  // the folded character before, empty after white space
    std::size_t previous_start = 0;
    for (std::size_t i = 0; i < input.size();) {
        const search_text::CodePoint cp = search_text::code_point_at(input, i);
        const std::uint32_t folded = search_text::fold(cp.value);
        if (is_space(folded)) {
            previous.clear();
        } else {
            std::string current;
            search_text::append_utf8(current, folded);
            if (!previous.empty()) {
                token = previous + current;
                const int rc = emit(context, 0, token.data(), static_cast<int>(token.size()),
                                    static_cast<int>(previous_start), static_cast<int>(i + cp.length));
                if (rc != SQLITE_OK) return rc;
            }
            previous = std::move(current);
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

int on_open(sqlite3* conn, char** error, const sqlite3_api_routines*) {
    fts5_api* api = fts5_of(conn);
    if (api == nullptr || api->iVersion < 2) {
        *error = sqlite3_mprintf("this SQLite has no FTS5");
        return SQLITE_ERROR;
    }
    fts5_tokenizer methods{create, destroy, tokenize};
    return api->xCreateTokenizer(api, kPairTokenizer, nullptr, &methods, nullptr);
}

}  // namespace

void register_pair_tokenizer() {
    // SQLite's own list keeps each entry point once.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(on_open));
}

}  // namespace kinloom::db
