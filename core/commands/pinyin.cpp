/*
 * Moves contacts' pinyin between JSON and the database in both directions. The decoder turns a
 * JSON array into entries for save_pinyin, and get_pinyin writes the stored entries out again
 * under the same four keys, so its reply has the shape the decoder reads.
 */
#include "pinyin.hpp"

#include <nlohmann/json.hpp>

#include "../db/pinyin.hpp"
#include "../field_reader.hpp"

namespace kinloom {

template <>
std::expected<std::vector<db::PinyinEntry>, DecodeError> decode<std::vector<db::PinyinEntry>>(
    const nlohmann::json& value) {
    // An empty array passes and decodes to an empty vector; null is refused like any other value
    // that isn't an array.
    if (!value.is_array()) return std::unexpected(invalid_type(value, "a sequence"));
    std::vector<db::PinyinEntry> entries;
    entries.reserve(value.size());
    for (const nlohmann::json& item : value) {
        // One bad item fails the whole decode with that item's error, and the entries read before
        // it are dropped.
        auto entry = decode_struct<db::PinyinEntry>(item, "PinyinEntry", [](FieldReader& r, auto& e) {
            r.required("contact_id", e.contact_id);
            r.required("full", e.full);
            r.required("initials", e.initials);
            r.required_bool("corrected", e.corrected);
        });
        if (!entry) return std::unexpected(entry.error());
        entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace kinloom

namespace kinloom::commands {

Status save_pinyin(AppState& state, const std::vector<db::PinyinEntry>& items) {
    return db::save_pinyin(state.db, items);
}

Result<json_out::Encoded> get_pinyin(AppState& state) {
    auto entries = db::get_pinyin(state.db);
    if (!entries) return std::unexpected(std::move(entries.error()));
    json_out::Encoded reply;
    std::string& out = reply.text;
    // The array is built by hand, so a renamed key must change in the decoder too. No entries
    // gives "[]".
    out.push_back('[');
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const db::PinyinEntry& e = (*entries)[i];
        if (i) out.push_back(',');
        out += "{\"contact_id\":";
        json_out::append_string(out, e.contact_id);
        out += ",\"full\":";
        json_out::append_string(out, e.full);
        out += ",\"initials\":";
        json_out::append_string(out, e.initials);
        out += ",\"corrected\":";
        json_out::append_bool(out, e.corrected);
        out.push_back('}');
    }
    out.push_back(']');
    return reply;
}

}  // namespace kinloom::commands
