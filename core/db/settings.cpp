/*
 * Loads and stores the application's settings as one row, id 1, each call under the guard from
 * hold(). Reading never reports a database error: a failed statement, a missing row or an unusable
 * column gives the defaults for both settings, whereas saving hands the error back.
 */
#include <limits>

#include "database.hpp"
#include "rows.hpp"

namespace kinloom {

AppSettings Database::get_settings() {
    auto guard = hold();
    AppSettings fallback{};
    auto stmt = db::Statement::prepare(conn_.get(),
                                       "SELECT auto_lock_minutes, default_relation_type FROM settings WHERE id = 1");
    if (!stmt) return fallback;
    auto row = stmt->step();
    if (!row || !*row) return fallback;
    // SQLite integers are 64-bit, so the range is checked before the narrowing cast below:
    // 2147483648 gives the defaults, not a wrapped number.
    auto minutes = stmt->int64(0);
    if (!minutes || *minutes < std::numeric_limits<std::int32_t>::min() ||
        *minutes > std::numeric_limits<std::int32_t>::max())
        return fallback;
    auto type = stmt->text(1);
    if (!type) return fallback;
    return AppSettings{static_cast<std::int32_t>(*minutes), std::string(*type)};
}

Status Database::save_settings(const AppSettings& settings) {
    auto guard = hold();
    auto stmt = db::Statement::prepare(
        conn_.get(),
        "INSERT OR REPLACE INTO settings (id, auto_lock_minutes, default_relation_type) VALUES (1, ?1, ?2)");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    if (auto ok = stmt->bind(1, std::int64_t{settings.auto_lock_minutes}); !ok) return ok;
    if (auto ok = stmt->bind(2, settings.default_relation_type); !ok) return ok;
    return stmt->run();
}

}  // namespace kinloom
