/*
 * Builds the TypeScript text for the core's interface as one string: type imports, one interface
 * per record or request form, the list of create keys, then the command map and the list of
 * reading commands. document_api_text sets the order, and each writer appends to the same string,
 * so the order of its calls is the order of the text. Record shapes come from the compile-time
 * tables and command shapes from the rows of command_table(). Nothing here touches the store or
 * writes a file.
 */
#include "api_description.hpp"

#include <span>
#include <string_view>

#include "api_shape.hpp"
#include "bridge.hpp"
#include "records.hpp"

namespace kinloom::api {

namespace {

// Which of a table's columns a type holds, and how.
enum class Form {
    Record,  // every column; the times the core keeps are carried, never required
    Create,  // the caller's columns, optional ones optional
    Update,  // the key, then the caller's columns as for a create
};

// The table is a template argument, so each table gets its own instance. Every field is written as
// a string; the form decides just which columns appear and which carry a "?".
template <const auto& table>
void write_interface(std::string& out, std::string_view name, Form form) {
    out.append("export interface ").append(name).append(" {\n");
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& column = table.columns[i];
        // The first column of a table is taken as its key, so column order in the tables matters
        // here.
        const bool key = i == 0;
        const bool by_core = column.given == Given::ByCore;
        bool optional = false;
        switch (form) {
            // The key is required in a record even though the core gives it; other core-given
            // columns get "?".
            case Form::Record: optional = by_core && !key; break;
            case Form::Create:
                // Inside the switch, continue moves on to the next column of the loop, so nothing
                // is written for this one. A key given by the core is left out here too.
                if (by_core) continue;
                optional = column.given == Given::Optional;
                break;
            case Form::Update:
                // The key passes this test even when the core gives it, and it comes out required,
                // because its kind is ByCore and not Optional.
                if (by_core && !key) continue;
                optional = column.given == Given::Optional;
                break;
        }
        out.append("  ").append(column.key).append(optional ? "?: " : ": ").append("string;\n");
    }
    out.append("}\n\n");
}

// The keys a create request of `table` takes, in the table's order, as a
// list the document can walk (its forms and drafts are made from it).
template <const auto& table>
void write_request_keys(std::string& out, std::string_view name) {
    out.append("export const ").append(name).append(" = [");
    // A flag and not the index decides on the comma: when column 0 is skipped, an index test would
    // start the list with ", ".
    bool first = true;
    for (const auto& column : table.columns) {
        if (column.given == Given::ByCore) continue;
        out.append(first ? "'" : ", '").append(column.key).append("'");
        first = false;
    }
    // "as const" keeps the keys as literal types in TypeScript, where a plain array would widen to
    // string[].
    out.append("] as const;\n\n");
}

// Every name a command's types use that the document declares by hand.
constexpr std::string_view kDeclaredTypes[] = {
    "AppSettings",   "DashboardStats",    "SearchResults", "PinyinEntry",       "GraphData",
    "GraphPosition", "StoredGraphLayout", "Activity",      "ImportRecordsData", "ImportCounts",
    "BackupCounts",  "SavedBackup",       "RelationPage",
};
constexpr std::string_view kDeclaredDateTypes[] = {
    "ContactDate", "SaveContactDateRequest", "TagCadence", "ContactCadence", "ContactTimeline", "Reminders",
};

// Each name gets its own line with a trailing comma. "import type" brings in types alone, so it
// leaves no import at run time.
void write_imports(std::string& out, std::string_view from, std::span<const std::string_view> names) {
    out.append("import type {\n");
    for (std::string_view name : names) out.append("  ").append(name).append(",\n");
    out.append("} from '").append(from).append("';\n");
}

void write_commands(std::string& out) {
    out.append("type NoArgs = Record<string, never>;\n\n");
    out.append("// Every command: its arguments object (keys verbatim) and its reply.\n");
    out.append("export interface Commands {\n");
    for (const CommandRow& row : command_table()) {
        // A fresh shape for each row, as the row's function fills it in. Every row must have its
        // shape function set: the pointer defaults to null and is called here unchecked.
        CommandShape shape;
        row.shape(shape);
        out.append("  ").append(row.name).append(": { args: ");
        if (shape.args.empty()) {
            out.append("NoArgs");
        } else {
            out.append("{ ");
            for (std::size_t i = 0; i < shape.args.size(); ++i) {
                const ArgShape& arg = shape.args[i];
                if (i) out.append("; ");
                // An optional argument may be left out or sent as null: key "k" of type number
                // gives "k?: number | null", a required one "k: number".
                out.append(arg.key).append(arg.optional ? "?: " : ": ").append(arg.type);
                if (arg.optional) out.append(" | null");
            }
            out.append(" }");
        }
        out.append("; reply: ").append(shape.reply).append(" };\n");
    }
    out.append("}\n\n");

    out.append("// Commands that change no record; any other counts as a change.\n");
    out.append("export const READ_COMMANDS: readonly (keyof Commands)[] = [\n");
    for (const CommandRow& row : command_table())
        if (row.access == Access::Read) out.append("  '").append(row.name).append("',\n");
    out.append("];\n");
}

}  // namespace

std::string document_api_text() {
    std::string out =
        "// Written by tools/describe_api from the core's tables and command table\n"
        "// (`cmake --build build --target api_types`); edit those, not this.\n\n";
    // The imports come first and must cover the hand-declared names that the command types below
    // mention.
    write_imports(out, "./reminderTypes", kDeclaredDateTypes);
    write_imports(out, "./types", kDeclaredTypes);
    out.append("\n");
    write_interface<kContactsTable>(out, "Contact", Form::Record);
    write_interface<kRelationsTable>(out, "Relation", Form::Record);
    write_interface<kInteractionsTable>(out, "Interaction", Form::Record);
    write_interface<kContactsTable>(out, "CreateContactRequest", Form::Create);
    write_request_keys<kContactsTable>(out, "CONTACT_REQUEST_KEYS");
    write_interface<kContactsTable>(out, "UpdateContactRequest", Form::Update);
    write_interface<kRelationsTable>(out, "CreateRelationRequest", Form::Create);
    write_interface<kRelationsTable>(out, "UpdateRelationRequest", Form::Update);
    write_interface<kInteractionsTable>(out, "CreateInteractionRequest", Form::Create);
    write_interface<kInteractionsTable>(out, "UpdateInteractionRequest", Form::Update);
    write_commands(out);
    return out;
}

}  // namespace kinloom::api
