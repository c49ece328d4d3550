/*
 * Normalizes contacts' pinyin and moves it between PinyinEntry values and the contact_pinyin
 * table. Writes pass both spellings through normalize_pinyin, which the search also applies to its
 * query, so stored text and query can be compared byte by byte. Reads return the stored text as it
 * is.
 */
#include "pinyin.hpp"

#include "statement.hpp"
#include "transaction.hpp"

namespace kinloom::db {

// Each step writes one byte for the one or two it reads, so the reserved size is enough: "LÜ" is
// 4C C3 9C and becomes "lv". Other bytes, spaces and toned vowels included, pass through
// unchanged.
std::string normalize_pinyin(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // ü is C3 BC and Ü is C3 9C in UTF-8.
        if (c == '\xC3' && i + 1 < text.size() && (text[i + 1] == '\xBC' || text[i + 1] == '\x9C')) {
            out.push_back('v');
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Status save_pinyin(Database& db, const std::vector<PinyinEntry>& entries) {
    return db.with_connection([&](sqlite3* conn) -> Status {
        auto transaction = Transaction::begin(conn, Transaction::Kind::Write);
        if (!transaction) return std::unexpected(std::move(transaction.error()));
        // For a missing contact the EXISTS test selects no row, where a plain VALUES insert could
        // break the foreign key and end the whole batch. On conflict the corrected flag is
        // replaced together with the texts.
        auto stmt = Statement::prepare(conn,
                                       "INSERT INTO contact_pinyin (contact_id, full, initials, corrected) "
                                       "SELECT ?1, ?2, ?3, ?4 WHERE EXISTS (SELECT 1 FROM contacts WHERE id = ?1) "
                                       "ON CONFLICT (contact_id) DO UPDATE SET full = excluded.full, "
                                       "initials = excluded.initials, corrected = excluded.corrected");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        for (const PinyinEntry& entry : entries) {
            const std::string full = normalize_pinyin(entry.full);
            const std::string initials = normalize_pinyin(entry.initials);
            if (auto ok = stmt->bind(1, entry.contact_id); !ok) return ok;
            if (auto ok = stmt->bind(2, full); !ok) return ok;
            if (auto ok = stmt->bind(3, initials); !ok) return ok;
            if (auto ok = stmt->bind(4, std::int64_t{entry.corrected ? 1 : 0}); !ok) return ok;
            if (auto ok = stmt->run(); !ok) return ok;
            // SQLite refuses new bindings on a stepped statement until it is reset; the next round
            // then overwrites all four values.
            sqlite3_reset(stmt->handle());
        }
        return transaction->commit();
    });
}

Result<std::vector<PinyinEntry>> get_pinyin(Database& db) {
    return db.with_connection([&](sqlite3* conn) -> Result<std::vector<PinyinEntry>> {
        auto stmt = Statement::prepare(
            conn, "SELECT contact_id, full, initials, corrected FROM contact_pinyin ORDER BY contact_id");
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        std::vector<PinyinEntry> entries;
        for (;;) {
            auto more = stmt->step();
            if (!more) return std::unexpected(std::move(more.error()));
            if (!*more) return entries;
            PinyinEntry& entry = entries.emplace_back();
            for (auto [column, field] : {std::pair{0, &entry.contact_id}, {1, &entry.full}, {2, &entry.initials}}) {
                auto text = stmt->text(column);
                if (!text) return std::unexpected(std::move(text.error()));
                // Copied because SQLite's column text lasts only until the next step.
                field->assign(*text);
            }
            auto corrected = stmt->int64(3);
            if (!corrected) return std::unexpected(std::move(corrected.error()));
            entry.corrected = *corrected != 0;
        }
    });
}

}  // namespace kinloom::db
