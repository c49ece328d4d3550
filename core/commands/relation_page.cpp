/*
 * Checks the page number and has the database write that page as JSON.
 */
#include "relation_page.hpp"

#include "../db/relation_page.hpp"

namespace kinloom::commands {

Result<json_out::Encoded> get_relation_page(AppState& state, const std::optional<std::int64_t>& page) {
    const std::int64_t number = page.value_or(0);
    // Pages count from 0. At the upper bound, number times kRelationPageSize is 200 billion, well
    // within an int64.
    if (number < 0 || number > 1'000'000'000) return std::unexpected(AppError::invalid("页码无效"));
    json_out::Encoded reply;
    if (auto ok = db::append_relation_page_json(state.db, number, kRelationPageSize, reply.text); !ok)
        return std::unexpected(std::move(ok.error()));
    return reply;
}

}  // namespace kinloom::commands
