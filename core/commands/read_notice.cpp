/*
 * Gives the document at most one pending notice per call as JSON text, or null. What has been told
 * is remembered in AppState, so a changed count of unreadable records is told again: after 3, a
 * count of 5 is news.
 */
#include "read_notice.hpp"

#include "../db/unreadable.hpp"

namespace kinloom::commands {

Result<json_out::Encoded> take_read_notice(AppState& state) {
    if (state.store_encrypted_notice) {
        state.store_encrypted_notice = false;
        return json_out::Encoded{json_out::quote(kStoreEncryptedNotice)};
    }
    auto count = db::count_unreadable_records(state.db);
    if (!count) return std::unexpected(std::move(count.error()));
    if (*count == 0 || *count == state.told_unreadable_records) return json_out::Encoded{"null"};
    state.told_unreadable_records = *count;
    return json_out::Encoded{
        json_out::quote("有 " + std::to_string(*count) + " 条记录含有无法读取的字符，已用 \xEF\xBF\xBD 代替")};
}

}  // namespace kinloom::commands
