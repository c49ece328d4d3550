#include "../json_writer.hpp"
#include "database.hpp"
#include "rows.hpp"
#include "transaction.hpp"

namespace kinloom {

namespace {

// Pretty layout of the export: two-space indent, members in byte order of
// their keys, "[]" for an empty array, no line break after the last brace.
// Each member: the text before its value, and the SELECT column it comes from.
struct Member {
    std::string_view before;
    int column;
};

// The members of a table's objects, from its description.
template <const auto& table>
struct Members {
    static constexpr auto order = key_order<table>();
    static constexpr TextBuffer before(std::size_t i) {
        return concat({i ? ",\n      \"" : "    {\n      \"", table.columns[order[i]].key, "\": "});
    }
    static constexpr auto text = fixed_text<[] {
        TextBuffer s;
        for (std::size_t i = 0; i < order.size(); ++i) s += before(i).view();
        return s;
    }>();
    static constexpr auto members = [] {
        std::array<Member, order.size()> out{};
        std::size_t at = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::size_t length = before(i).length;
            out[i] = {text.view().substr(at, length), static_cast<int>(order[i])};
            at += length;
        }
        return out;
    }();
};

// Writes `"key": [...]` straight from the statement's rows, each column read
// as text exactly as read_row reads it (a value that is not text
// with U+FFFD in its place).
template <std::size_t N>
Status write_array(db::Statement& stmt, std::string_view key, const std::array<Member, N>& members, std::string& out) {
    out += "  \"";
    out += key;
    out += "\": [";
    for (bool first = true;; first = false) {
        auto more = stmt.step();
        if (!more) return std::unexpected(std::move(more.error()));
        if (!*more) {
            out += first ? "]" : "\n  ]";
            return {};
        }
        out += first ? "\n" : ",\n";
        for (const Member& member : members) {
            out += member.before;
            db::append_record_text(stmt, member.column, out);
        }
        out += "\n    }";
    }
}

}  // namespace

// The document is written from the three list statements directly, with no
// records in between: the same text, without building every record first.
// The three lists are read in one read transaction, so they describe one
// moment even while another process writes to the store. The lists are read in the order
// contacts, relations, interactions, and the first that fails gives the error.
Result<std::string> Database::export_data() {
    auto guard = hold();
    auto snapshot = db::Transaction::begin(conn_.get(), db::Transaction::Kind::Read);
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    std::string out = "{\n";
    auto write = [&](std::string_view sql, std::string_view key, const auto& members) -> Status {
        auto stmt = db::Statement::prepare(conn_.get(), sql);
        if (!stmt) return std::unexpected(std::move(stmt.error()));
        return write_array(*stmt, key, members, out);
    };
    if (auto ok = write(db::kSelectContacts, "contacts", Members<kContactsTable>::members); !ok)
        return std::unexpected(std::move(ok.error()));
    out += ",\n";
    // The interactions come before the relations in the text but after them
    // in reading: a failing relations read wins over a failing interactions one.
    auto interactions = write(db::kSelectLatestInteractions, "interactions", Members<kInteractionsTable>::members);
    out += ",\n";
    if (auto ok = write(db::kSelectRelations, "relations", Members<kRelationsTable>::members); !ok)
        return std::unexpected(std::move(ok.error()));
    if (!interactions) return std::unexpected(std::move(interactions.error()));
    if (auto ok = snapshot->commit(); !ok) return std::unexpected(std::move(ok.error()));
    out += "\n}";
    return out;
}

}  // namespace kinloom
