#pragma once

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "../app_state.hpp"
#include "../db/pinyin.hpp"
#include "../decode.hpp"
#include "../json_writer.hpp"

namespace kinloom {

// [{"contact_id","full","initials","corrected"}]
template <>
std::expected<std::vector<db::PinyinEntry>, DecodeError> decode<std::vector<db::PinyinEntry>>(
    const nlohmann::json& value);

namespace commands {

// Saves a batch of contacts' pinyin, all or nothing.
Status save_pinyin(AppState& state, const std::vector<db::PinyinEntry>& items);

// Every contact's stored pinyin, as save_pinyin takes it.
Result<json_out::Encoded> get_pinyin(AppState& state);

}  // namespace commands

}  // namespace kinloom
