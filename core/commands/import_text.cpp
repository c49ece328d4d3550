/*
 * Parses the JSON arguments of an import in one pass straight into a db::ImportBatch, without
 * building a document tree first. read_import_args walks the top object, read_data its three
 * lists, and read_list and read_item the records, all drawing on one Reader whose position only
 * moves forward. A surprise travels up as false through the levels and ends in std::nullopt,
 * without a word on the cause. Nothing is undone on the way: a half-filled batch is simply
 * dropped.
 */
#include "import_text.hpp"

#include <cstdint>
#include <string>

#include "../tags.hpp"
#include "../utf8.hpp"

namespace kinloom {

namespace {

// A reader over the text that gives up (ok = false) at the first thing it
// does not expect; the usual decoder then reads the text instead.
class Reader {
public:
    // Keeps pointers into the text, not a copy, so the text must outlive the reader.
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool ok = true;

    void space() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    // Consumes `c` if it comes next after white space. A mismatch leaves `ok` alone, so callers
    // can probe for one token and then try another.
    bool take(char c) {
        space();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool peek(char c) {
        space();
        return p_ < end_ && *p_ == c;
    }
    bool at_end() {
        space();
        return p_ == end_;
    }
    // Does not check what follows the word: in "nullx" the null is taken, and the caller's next
    // take then fails on the x.
    bool literal(std::string_view word) {
        space();
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        return true;
    }
    // Always returns false, so a caller can record the failure and return in one expression.
    bool fail() { return ok = false; }

    // A JSON string into `out`, escapes decoded, UTF-8 checked.
    bool string(std::string& out) {
        if (!take('"')) return fail();
        out.clear();
        // `run` marks the start of plain bytes not copied yet. They are appended in one piece at
        // an escape or at the closing quote: a\nb is copied as "a", then the newline, then "b".
        const char* run = p_;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, static_cast<std::size_t>(p_ - run));
                ++p_;
                return true;
            }
            // JSON does not allow bare control characters inside a string; they must be escaped.
            if (c < 0x20) return fail();
            if (c == '\\') {
                out.append(run, static_cast<std::size_t>(p_ - run));
                if (!escape(out)) return fail();
                run = p_;
                continue;
            }
            // The whole multi-byte character is stepped over at once and stays in the current run;
            // a length of 0 means malformed UTF-8.
            if (c >= 0x80) {
                std::size_t len =
                    utf8_char_length(reinterpret_cast<const unsigned char*>(p_), static_cast<std::size_t>(end_ - p_));
                if (len == 0) return fail();
                p_ += len;
                continue;
            }
            ++p_;
        }
        return fail();
    }

private:
    // Four hex digits, the highest first, each shifting the earlier ones up by 4 bits: "4F60"
    // gives 0x4F60.
    bool hex4(std::uint32_t& value) {
        if (end_ - p_ < 4) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            char c = *p_++;
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // After a backslash; p_ points at it.
    bool escape(std::string& out) {
        ++p_;
        if (p_ >= end_) return false;
        char c = *p_++;
        switch (c) {
            case '"': out.push_back('"'); return true;
            case '\\': out.push_back('\\'); return true;
            case '/': out.push_back('/'); return true;
            case 'b': out.push_back('\b'); return true;
            case 'f': out.push_back('\f'); return true;
            case 'n': out.push_back('\n'); return true;
            case 'r': out.push_back('\r'); return true;
            case 't': out.push_back('\t'); return true;
            case 'u': {
                std::uint32_t cp = 0;
                if (!hex4(cp)) return false;
                // A low surrogate may only come second in a pair; alone it is no character.
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    std::uint32_t low = 0;
                    if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                    p_ += 2;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, cp);
                return true;
            }
            default: return false;
        }
    }

    const char* p_;
    const char* end_;
};

// An object of texts and nulls into an item, its columns found by their
// keys in the item's table; false for anything else, and for an item
// without a required column or with one only of white space.
template <class Record>
bool read_item(Reader& r, db::ImportItem<Record>& item, std::string& scratch, std::string& key) {
    constexpr const auto& table = kTableOf<Record>;
    if (!r.take('{')) return r.fail();
    if (!r.take('}')) {
        do {
            if (!r.string(key) || !r.take(':')) return r.fail();
            // One past the last column stands for a key the table does not know. Its value is
            // still parsed, but goes to `scratch` and is dropped.
            std::size_t column = table.columns.size();
            for (std::size_t i = 0; i < table.columns.size(); ++i)
                if (table.columns[i].key == key) column = i;
            if (r.literal("null")) {
                // A null after an earlier text for the same key takes that text back, so the last
                // value counts.
                if (column < table.columns.size()) {
                    (item.record.*table.columns[column].member).clear();
                    item.given.reset(column);
                }
                // In a do-while, continue jumps to the condition, so the comma after the null is
                // still taken.
                continue;
            }
            if (!r.peek('"')) return r.fail();
            std::string& into = column < table.columns.size() ? item.record.*table.columns[column].member : scratch;
            if (!r.string(into)) return false;
            if (column < table.columns.size()) item.given.set(column);
        } while (r.take(','));
        if (!r.take('}')) return r.fail();
    }
    // Checked after the closing brace, because the keys may come in any order.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const auto& column = table.columns[i];
        if (column.given == Given::Required && (!item.has(i) || trim_white_space(item.record.*column.member).empty()))
            return r.fail();
    }
    // An id of "" names nothing: one is made as for an item without.
    if (item.has(0) && item.record.*table.columns[0].member == "") item.given.reset(0);
    return true;
}

template <class Item>
bool read_list(Reader& r, std::vector<Item>& out, std::string& scratch, std::string& key) {
    if (r.literal("null")) return true;
    if (!r.take('[')) return r.fail();
    if (r.take(']')) return true;
    do {
        // The item is parsed in place at the end of the list. A failed one stays there, which does
        // no harm as the whole batch is then given up.
        if (!read_item(r, out.emplace_back(), scratch, key)) return false;
    } while (r.take(','));
    return r.take(']') || r.fail();
}

bool read_data(Reader& r, db::ImportBatch& batch) {
    if (!r.take('{')) return r.fail();
    if (r.take('}')) return true;
    std::string key, scratch;
    do {
        if (!r.string(key) || !r.take(':')) return r.fail();
        // `key` is compared before the chosen read_list runs, and read_item then overwrites it
        // with the item's own keys, so it must not be read again after this.
        bool ok = key == "contacts"       ? read_list(r, batch.contacts, scratch, key)
                  : key == "relations"    ? read_list(r, batch.relations, scratch, key)
                  : key == "interactions" ? read_list(r, batch.interactions, scratch, key)
                                          : r.fail();
        if (!ok) return false;
    } while (r.take(','));
    return r.take('}') || r.fail();
}

}  // namespace

std::optional<ImportArgs> read_import_args(std::string_view text) {
    Reader r(text);
    ImportArgs request;
    bool has_data = false;
    if (!r.take('{')) return std::nullopt;
    if (!r.take('}')) {
        std::string key;
        do {
            if (!r.string(key) || !r.take(':')) return std::nullopt;
            // A second "data" falls through to the last branch and gives up, so two batches are
            // never merged.
            if (key == "data" && !has_data) {
                if (!read_data(r, std::get<0>(request))) return std::nullopt;
                has_data = true;
            } else if (key == "dry_run") {
                if (r.literal("true"))
                    std::get<1>(request) = true;
                else if (r.literal("false"))
                    std::get<1>(request) = false;
                else if (r.literal("null"))
                    std::get<1>(request).reset();
                else
                    return std::nullopt;
            } else {
                return std::nullopt;
            }
        } while (r.take(','));
        if (!r.take('}')) return std::nullopt;
    }
    // An object without data, or text after its closing brace, is not accepted either.
    if (!has_data || !r.at_end() || !r.ok) return std::nullopt;
    return request;
}

}  // namespace kinloom
