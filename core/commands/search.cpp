#include "search.hpp"

#include "../db/search.hpp"
#include "../utf8.hpp"

namespace kinloom::commands {

Result<json_out::Encoded> search_all(AppState& state, const std::string& query) {
    if (utf8_char_count(query) > db::kMaxQueryChars)
        return std::unexpected(AppError::invalid("搜索内容不能超过 " + std::to_string(db::kMaxQueryChars) + " 个字符"));
    // SQLite's full-text query ends at a NUL; no name or content is found by one.
    if (query.find('\0') != std::string::npos) return std::unexpected(AppError::invalid("搜索内容不能包含空字符"));
    return db::search_all(state.db, state.contact_search, query);
}

}  // namespace kinloom::commands
