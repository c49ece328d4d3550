#include "import_records.hpp"

#include <nlohmann/json.hpp>

#include "../json_writer.hpp"

namespace kinloom {

namespace {

using nlohmann::json;

// Reads one item's columns, found by their keys in its table; the first
// problem wins and is kept as its text, naming the column by its label.
template <class Record>
std::optional<std::string> read(const json& item, const std::string& where, db::ImportItem<Record>& out) {
    constexpr const auto& table = kTableOf<Record>;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& column = table.columns[i];
        auto it = item.find(column.key);
        // Absent and null leave the column to its fallback; a given text is kept as it is.
        if (it != item.end() && !it->is_null()) {
            if (!it->is_string()) return where + std::string(column.label) + "不是文本";
            out.record.*column.member = it->template get_ref<const std::string&>();
            out.given.set(i);
        }
        if (column.given == Given::Required && (out.record.*column.member).empty())
            return where + "缺少" + std::string(column.label);
    }
    // An id of "" names nothing: one is made as for an item without.
    if (out.has(0) && (out.record.*table.columns[0].member).empty()) out.given.reset(0);
    return std::nullopt;
}

// Reads data[key] into `out`, stopping before the first item that cannot be
// read. False when it stopped.
template <class Item>
bool read_list(const json& data, const char* key, const char* list, const char* measure, std::vector<Item>& out,
               std::optional<std::string>& problem) {
    auto it = data.find(key);
    if (it == data.end() || it->is_null()) return true;
    if (!it->is_array()) {
        problem = std::string(list) + "不是列表";
        return false;
    }
    out.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
        std::string where = "第 " + std::to_string(i + 1) + " " + measure + list + ": ";
        const json& item = (*it)[i];
        if (!item.is_object()) {
            problem = where + "不是一条记录";
            return false;
        }
        Item& added = out.emplace_back();
        if (auto wrong = read(item, where, added)) {
            out.pop_back();
            problem = std::move(wrong);
            return false;
        }
    }
    return true;
}

}  // namespace

template <>
std::expected<db::ImportBatch, DecodeError> decode<db::ImportBatch>(const json& value) {
    if (!value.is_object()) return std::unexpected(invalid_type(value, "struct ImportData"));
    db::ImportBatch batch;
    // The && stops at the first list with a problem, so a later list cannot overwrite the message.
    // The result itself is not needed, since batch.problem carries the outcome.
    read_list(value, "contacts", "联系人", "个", batch.contacts, batch.problem) &&
        read_list(value, "relations", "关系", "个", batch.relations, batch.problem) &&
        read_list(value, "interactions", "互动记录", "条", batch.interactions, batch.problem);
    return batch;
}

void db::append_json(std::string& out, const db::ImportCounts& counts) {
    out += "{\"contacts\":";
    json_out::append_int(out, counts.contacts);
    out += ",\"relations\":";
    json_out::append_int(out, counts.relations);
    out += ",\"interactions\":";
    json_out::append_int(out, counts.interactions);
    out += ",\"skipped\":";
    json_out::append_int(out, counts.skipped);
    out.push_back('}');
}

namespace commands {

Result<db::ImportCounts> import_records(AppState& state, const db::ImportBatch& data,
                                        const std::optional<bool>& dry_run) {
    // Leaving dry_run out means a real import.
    return db::import_records(state.db, data, dry_run.value_or(false));
}

}  // namespace commands

}  // namespace kinloom
