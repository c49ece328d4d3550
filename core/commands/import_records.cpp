/*
 * Turns the parsed JSON of an import into a batch and passes it to the database layer. Each list
 * is walked item by item, and a reader for the item copies its fields and remembers the first
 * problem with the item's position in the list. A problem ends the reading but not the decoding:
 * the batch is returned with the items read so far and the problem text beside them.
 */
#include "import_records.hpp"

#include <nlohmann/json.hpp>

#include "../json_writer.hpp"

namespace kinloom {

namespace {

using nlohmann::json;

// Reads one item's fields; the first problem wins and is kept as its text.
class ItemReader {
public:
    // Holds the item by reference, so the JSON document must outlive the reader. The position text
    // is owned, because it starts each problem message.
    ItemReader(const json& item, std::string where) : item_(item), where_(std::move(where)) {}

    // Absent and null leave `out` empty; a given text is kept as it is.
    void optional(const char* key, const char* label, std::optional<std::string>& out) {
        // find has already made sure the value is a string; get_ref would throw on another type.
        if (const json* v = find(key, label)) out = v->get_ref<const std::string&>();
    }
    // An id of "" names nothing: one is made as for an item without.
    void id(std::optional<std::string>& out) {
        optional("id", "编号", out);
        if (out && out->empty()) out.reset();
    }
    void text(const char* key, const char* label, std::string& out) {
        if (const json* v = find(key, label)) out = v->get_ref<const std::string&>();
    }
    void required(const char* key, const char* label, std::string& out) {
        text(key, label, out);
        // Absent, null and "" count alike as missing, which relies on `out` being empty
        // beforehand. The test of problem keeps an earlier message: a name of 5 is reported as not
        // being text, not as missing.
        if (!problem && out.empty()) problem = where_ + "缺少" + label;
    }

    std::optional<std::string> problem;

private:
    // The field when it holds a text; a problem when it holds anything else.
    const json* find(const char* key, const char* label) {
        // Once there is a problem each further lookup finds nothing, so the read functions below
        // can list their fields without checking after each one.
        if (problem) return nullptr;
        auto it = item_.find(key);
        if (it == item_.end() || it->is_null()) return nullptr;
        if (!it->is_string()) {
            problem = where_ + label + "不是文本";
            return nullptr;
        }
        return &*it;
    }

    const json& item_;
    std::string where_;
};

// The order of the calls decides which problem is reported when an item has several.
void read(ItemReader& r, db::ImportContact& c) {
    r.id(c.id);
    r.required("name", "姓名", c.name);
    r.text("phone", "电话", c.phone);
    r.text("email", "邮箱", c.email);
    r.text("company", "公司", c.company);
    r.text("position", "职位", c.position);
    r.text("tags", "标签", c.tags);
    r.text("notes", "备注", c.notes);
    r.optional("avatar_color", "头像颜色", c.avatar_color);
    r.optional("created_at", "创建时间", c.created_at);
    r.optional("updated_at", "更新时间", c.updated_at);
}

void read(ItemReader& r, db::ImportRelation& x) {
    r.id(x.id);
    r.required("from_contact_id", "联系人 A", x.from_contact_id);
    r.required("to_contact_id", "联系人 B", x.to_contact_id);
    r.optional("relation_type", "关系类型", x.relation_type);
    r.text("label", "标注", x.label);
    r.text("notes", "备注", x.notes);
    r.optional("created_at", "创建时间", x.created_at);
}

void read(ItemReader& r, db::ImportInteraction& x) {
    r.id(x.id);
    r.required("contact_id", "联系人", x.contact_id);
    r.optional("interaction_type", "互动类型", x.interaction_type);
    r.text("content", "内容", x.content);
    r.optional("date", "日期", x.date);
    r.optional("created_at", "创建时间", x.created_at);
}

// Reads data[key] into `out`, stopping before the first item that cannot be
// read. False when it stopped.
template <class Item>
bool read_list(const json& data, const char* key, const char* list, const char* measure, std::vector<Item>& out,
               std::optional<std::string>& problem) {
    auto it = data.find(key);
    // An absent or null list counts as an empty one and is no problem.
    if (it == data.end() || it->is_null()) return true;
    if (!it->is_array()) {
        problem = std::string(list) + "不是列表";
        return false;
    }
    out.reserve(it->size());
    for (std::size_t i = 0; i < it->size(); ++i) {
        // Positions are counted from 1 for the reader of the message: index 0 of the contacts
        // gives "第 1 个联系人: ", and a missing name then makes it "第 1 个联系人: 缺少姓名".
        std::string where = "第 " + std::to_string(i + 1) + " " + measure + list + ": ";
        const json& item = (*it)[i];
        if (!item.is_object()) {
            problem = where + "不是一条记录";
            return false;
        }
        ItemReader reader(item, std::move(where));
        Item& added = out.emplace_back();
        read(reader, added);
        if (reader.problem) {
            // The item was added before it was read, so a half-filled one has to be taken out
            // again; the list then holds just the items before the bad one.
            out.pop_back();
            problem = std::move(reader.problem);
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
