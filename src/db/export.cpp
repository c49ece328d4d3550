/*
 * Writes contacts, interactions and relations as one indented JSON text; settings and the master
 * key record are not part of it. export_data reads all three lists before it writes anything, so a
 * failed read returns an error and no partial text. write_array then lays out each list and picks
 * the write_fields overload for its element type, which passes a fixed member list to
 * write_object. They all append to one string, and the code that writes a series also places the
 * commas between its items.
 */
#include "../json_writer.hpp"
#include "database.hpp"

namespace kinloom {

namespace {

// Pretty layout of the export: two-space indent, members in byte order of
// their keys, "[]" for an empty array, no line break after the last brace.
using Member = std::pair<std::string_view, const std::string*>;

// Members point at the record's own strings, so the record must stay alive during the call. Values
// go through append_string, but keys are copied as they are and must need no escaping.
void write_object(std::string& out, std::initializer_list<Member> members) {
    out += "    {\n";
    bool first = true;
    for (const auto& [key, value] : members) {
        // The comma goes in front of each member but the first, so none trails after the last.
        if (!first) out += ",\n";
        first = false;
        out += "      \"";
        out += key;
        out += "\": ";
        json_out::append_string(out, *value);
    }
    out += "\n    }";
}

// Nothing sorts the members: the order here is the order in the export, so a new field belongs at
// its place in byte order. Member holds a string pointer, so a field of another type needs
// converting first.
void write_fields(std::string& out, const Contact& c) {
    write_object(out, {{"avatar_color", &c.avatar_color},
                       {"company", &c.company},
                       {"created_at", &c.created_at},
                       {"email", &c.email},
                       {"id", &c.id},
                       {"name", &c.name},
                       {"notes", &c.notes},
                       {"phone", &c.phone},
                       {"position", &c.position},
                       {"tags", &c.tags},
                       {"updated_at", &c.updated_at}});
}

// "contact_id" comes before "content" because they first differ at the fifth letter, a before e.
void write_fields(std::string& out, const Interaction& i) {
    write_object(out, {{"contact_id", &i.contact_id},
                       {"content", &i.content},
                       {"created_at", &i.created_at},
                       {"date", &i.date},
                       {"id", &i.id},
                       {"interaction_type", &i.interaction_type}});
}

void write_fields(std::string& out, const Relation& r) {
    write_object(out, {{"created_at", &r.created_at},
                       {"from_contact_id", &r.from_contact_id},
                       {"id", &r.id},
                       {"label", &r.label},
                       {"notes", &r.notes},
                       {"relation_type", &r.relation_type},
                       {"to_contact_id", &r.to_contact_id}});
}

// Two items come out as "[", the first object, a comma, the second object, and "]" on its own line
// indented by two spaces. The caller adds what follows the bracket.
template <class T>
void write_array(std::string& out, std::string_view key, const std::vector<T>& items) {
    out += "  \"";
    out += key;
    out += "\": ";
    // Returns early so that an empty list stays on one line, without the breaks the code below
    // would add.
    if (items.empty()) {
        out += "[]";
        return;
    }
    out += "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ",\n";
        write_fields(out, items[i]);
    }
    out += "\n  ]";
}

}  // namespace

Result<std::string> Database::export_data() {
    // Each list takes the lock by itself; commands run one at a time, so the
    // three lists still describe one moment.
    auto contacts = get_contacts();
    if (!contacts) return std::unexpected(std::move(contacts.error()));
    auto relations = get_relations();
    if (!relations) return std::unexpected(std::move(relations.error()));
    auto interactions = get_interactions(std::nullopt);
    if (!interactions) return std::unexpected(std::move(interactions.error()));

    // The top-level keys are in byte order as well, which is why interactions are written before
    // relations although they are read after them.
    std::string out = "{\n";
    write_array(out, "contacts", *contacts);
    out += ",\n";
    write_array(out, "interactions", *interactions);
    out += ",\n";
    write_array(out, "relations", *relations);
    out += "\n}";
    return out;
}

}  // namespace kinloom
