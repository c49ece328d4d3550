#pragma once

#include <bitset>
#include <string>

#include "../ids.hpp"
#include "../records.hpp"
#include "avatar_color.hpp"

// How what a caller gave becomes a row: each column the request or the
// imported item left out is written as its table's description says.
namespace kinloom::db {

// Why a record is being written.
enum class Writing {
    // A new record (a create, or an imported item): the column's fallback
    // (a new id, now, the creation time, a drawn colour, the default).
    New,
    // A rewrite of an existing one: the column's default where it has one
    // (so update_contact clears what it was not given), else its fallback;
    // the core's own columns written always (the update time) become now.
    Rewrite,
};

template <class Record, std::size_t N>
Record completed(Record record, const std::bitset<N>& given, Writing writing) {
    constexpr const auto& table = kTableOf<Record>;
    static_assert(N == table.columns.size());
    std::string now;
    const auto moment = [&]() -> const std::string& {
        if (now.empty()) now = now_timestamp();
        return now;
    };
    std::string created;
    for (std::size_t i = 0; i < N; ++i) {
        const auto& column = table.columns[i];
        std::string& value = record.*column.member;
        if (!given.test(i)) {
            if (writing == Writing::Rewrite && column.given == Given::ByCore) {
                if (column.written == Written::Always) value = moment();
            } else if (writing == Writing::Rewrite && column.default_value) {
                value = std::string(*column.default_value);
            } else {
                switch (column.fallback) {
                    case Fallback::Default: value = std::string(column.default_value.value_or("")); break;
                    case Fallback::NewId: value = new_id(); break;
                    case Fallback::Now: value = moment(); break;
                    case Fallback::CreationTime: value = created; break;
                    case Fallback::DrawnColor: value = random_avatar_color(); break;
                }
            }
        }
        if (column.name == "created_at") created = value;
    }
    return record;
}

// A create's or an update's record, completed.
template <class Record, bool Rewrites>
Record completed(const RecordRequest<Record, Rewrites>& request) {
    return completed(request.record, request.given, Rewrites ? Writing::Rewrite : Writing::New);
}

}  // namespace kinloom::db
