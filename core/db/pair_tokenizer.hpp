#pragma once

#include <sqlite3.h>

// The interactions' second contents index reads text as overlapping pairs of
// characters, so a two-character word (爬山, 合同) is one token: the trigram
// index cannot serve a query that short. Both sides of a match are folded as
// search_text folds them; white space breaks a run, since no query holds it.
namespace kinloom::db {

// The tokenizer's name in a CREATE VIRTUAL TABLE ... USING fts5(tokenize=...).
inline constexpr const char* kPairTokenizer = "kinloom_pairs";

// Puts the tokenizer on a connection, before anything reads the schema: a
// trigger writing the index may run on any. Only the SQLite C API and
// fts5_api, so any build of SQLite with FTS5 takes it. An encrypted store's
// connection takes it once keyed. False when this SQLite has no FTS5.
bool add_pair_tokenizer(sqlite3* conn);

}  // namespace kinloom::db
