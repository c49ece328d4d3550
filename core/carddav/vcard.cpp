/*
 * Parses a vCard into content lines and writes it back, with conversions between escaped values
 * and plain text. `parse_vcard` first undoes the folding, holding each line both as received and
 * unfolded, then `read_line` cuts the unfolded form into group, name, parameters and value.
 * `write_vcard` emits the received form where there is one and otherwise builds and folds the line
 * from its fields. Values stay escaped inside a card, so text goes through `escape_text` on its
 * way in and `unescape_text` or `split_value` on its way out.
 */
#include "vcard.hpp"

#include <cctype>

#include "../db/lossy_text.hpp"
#include "../db/statement.hpp"
#include "../utf8.hpp"

namespace kinloom::carddav {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The part of a logical line before its value's colon, quotes respected.
std::size_t value_colon(std::string_view line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return i;
    }
    return std::string_view::npos;
}

ContentLine read_line(std::string raw, std::string_view logical) {
    ContentLine line;
    line.raw = std::move(raw);
    std::size_t colon = value_colon(logical);
    // With no colon `colon` is npos, so the whole line becomes the head and the value stays empty.
    std::string_view head = logical.substr(0, colon);
    line.value = colon == std::string_view::npos ? std::string() : std::string(logical.substr(colon + 1));
    std::vector<std::string_view> pieces;
    bool quoted = false;
    std::size_t start = 0;
    // Runs one step past the end so that the last piece is pushed too. Even an empty head yields
    // one piece, which `pieces.front()` below relies on. "TEL;TYPE=cell" gives "TEL" and
    // "TYPE=cell"; a semicolon inside quotes does not split.
    for (std::size_t i = 0; i <= head.size(); ++i) {
        if (i < head.size() && head[i] == '"') quoted = !quoted;
        if (i == head.size() || (head[i] == ';' && !quoted)) {
            pieces.push_back(head.substr(start, i - start));
            start = i + 1;
        }
    }
    std::string_view name = pieces.front();
    if (auto dot = name.find('.'); dot != std::string_view::npos) {
        line.group = std::string(name.substr(0, dot));
        name.remove_prefix(dot + 1);
    }
    line.name = upper(name);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        std::string_view p = pieces[i];
        std::size_t eq = p.find('=');
        Param param;
        // vCard 2.1 writes a bare type ("TEL;CELL;PREF:"): it is a TYPE.
        if (eq == std::string_view::npos) {
            param.name = "TYPE";
            param.value = std::string(p);
        } else {
            param.name = upper(p.substr(0, eq));
            for (char c : p.substr(eq + 1))
                if (c != '"') param.value.push_back(c);
        }
        line.params.push_back(std::move(param));
    }
    return line;
}

bool needs_quotes(std::string_view value) {
    for (char c : value)
        if (c == ':' || c == ';' || c == ',') return true;
    return false;
}

// At most 75 octets a line, never inside a character; each continuation
// starts with one space.
void append_folded(std::string& out, std::string_view line) {
    std::size_t octets = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        auto c = static_cast<unsigned char>(line[i]);
        std::size_t len =
            c < 0x80 ? 1 : utf8_char_length(reinterpret_cast<const unsigned char*>(line.data() + i), line.size() - i);
        // A byte that starts no valid character is taken alone; a length of 0 would keep the loop
        // from advancing.
        if (len == 0) len = 1;
        // The space that opens a continuation counts towards its 75 octets, hence the restart at
        // 1. With 74 octets written, a three-byte character would make 77, so it moves whole to
        // the next line.
        if (octets + len > 75) {
            out += "\r\n ";
            octets = 1;
        }
        out.append(line.substr(i, len));
        octets += len;
        i += len;
    }
}

}  // namespace

// Gathers the values of each parameter with this name, so "TYPE=cell,voice" and
// "TYPE=cell;TYPE=voice" both give "CELL" and "VOICE". Names and values are stored or returned in
// upper case and compared exactly, so callers must ask in upper case.
std::vector<std::string> ContentLine::param_values(std::string_view param) const {
    std::vector<std::string> out;
    for (const Param& p : params) {
        if (p.name != param) continue;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= p.value.size(); ++i) {
            if (i == p.value.size() || p.value[i] == ',') {
                out.push_back(upper(std::string_view(p.value).substr(start, i - start)));
                start = i + 1;
            }
        }
    }
    return out;
}

bool ContentLine::has_param_value(std::string_view param, std::string_view value) const {
    for (const std::string& v : param_values(param))
        if (v == value) return true;
    return false;
}

std::size_t VCard::find(std::string_view name) const {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].name == name) return i;
    return std::string::npos;
}

void VCard::append(ContentLine line) {
    std::size_t end = lines.size();
    while (end > 0 && lines[end - 1].name != "END") --end;
    // `end` is one past the last END line, so the insertion goes to `end - 1`: with BEGIN, FN, END
    // it is 3 and the new line lands at index 2. When there is no END, size + 1 makes the same
    // subtraction point to the very end.
    if (end == 0) end = lines.size() + 1;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(end - 1), std::move(line));
}

VCard parse_vcard(std::string_view bytes) {
    // Declared outside the `if` because `bytes`, and then `text`, may view into it until parsing
    // is done.
    std::string repaired;
    if (!db::is_valid_utf8(bytes)) {
        db::append_lossy_utf8(repaired, bytes);
        bytes = repaired;
    }
    const std::string_view text = bytes;
    VCard card;
    std::vector<std::pair<std::string, std::string>> logical;  // raw, unfolded
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view physical = text.substr(at, end - at);
        if (physical.ends_with('\r')) physical.remove_suffix(1);
        at = end + 1;
        // A leading space or tab marks a continuation. The raw form keeps that character and the
        // line break, while the unfolded form drops both, so a value cut in two is joined without
        // a gap. On the first line there is nothing to continue, so it starts a line of its own.
        if (!physical.empty() && (physical[0] == ' ' || physical[0] == '\t') && !logical.empty()) {
            logical.back().first += "\r\n";
            logical.back().first += physical;
            logical.back().second += physical.substr(1);
        } else if (!physical.empty()) {
            logical.emplace_back(std::string(physical), std::string(physical));
        }
    }
    bool inside = false;
    for (auto& [raw, unfolded] : logical) {
        ContentLine line = read_line(std::move(raw), unfolded);
        if (!inside) {
            if (line.name == "BEGIN" && upper(line.value) == "VCARD") {
                inside = true;
                card.lines.push_back(std::move(line));
            }
            continue;
        }
        // Worked out before the move on the next line, which leaves `line` without its name and
        // value.
        const bool end = line.name == "END" && upper(line.value) == "VCARD";
        card.lines.push_back(std::move(line));
        if (end) return card;
    }
    // Input without any BEGIN still gives a card of two lines, BEGIN and END, so `append` has its
    // place to insert.
    if (!inside) card.lines.push_back(make_line("BEGIN", "VCARD"));
    card.lines.push_back(make_line("END", "VCARD"));
    return card;
}

std::string write_vcard(const VCard& card) {
    std::string out;
    for (const ContentLine& line : card.lines) {
        // A received line is written from `raw` alone: changing the name, parameters or value of a
        // parsed line has no effect on the output unless `raw` is cleared as well or the line is
        // replaced by one from `make_line`.
        if (!line.raw.empty()) {
            out += line.raw;
        } else {
            std::string logical;
            if (!line.group.empty()) logical += line.group + ".";
            logical += line.name;
            for (const Param& p : line.params) {
                logical += ";" + p.name + "=";
                logical += needs_quotes(p.value) ? "\"" + p.value + "\"" : p.value;
            }
            logical += ":" + line.value;
            append_folded(out, logical);
        }
        out += "\r\n";
    }
    return out;
}

ContentLine make_line(std::string name, std::string value, std::vector<Param> params) {
    ContentLine line;
    line.name = std::move(name);
    line.value = std::move(value);
    line.params = std::move(params);
    return line;
}

std::string unescape_text(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as an ordinary character.
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            out.push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else if (value[i] == '\r') {
            // A bare line break inside a value is one, however it is written.
            if (i + 1 == value.size() || value[i + 1] != '\n') out.push_back('\n');
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' || c == ',' || c == ';') {
            out.push_back('\\');
            out.push_back(c);
        } else if (c == '\r') {
            out += "\\n";
            // Skips the LF of a CRLF pair, so that one line break does not become two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Splits and unescapes in a single pass, because after unescaping, an escaped separator would look
// like a real one. With ';' the value "A\;B;C" gives "A;B" and "C". Empty pieces are kept, so
// positions hold, and an empty value gives one empty piece.
std::vector<std::string> split_value(std::string_view value, char separator) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            char next = value[++i];
            out.back().push_back(next == 'n' || next == 'N' ? '\n' : next);
        } else if (value[i] == separator) {
            out.emplace_back();
        } else if (value[i] == '\r') {
            if (i + 1 == value.size() || value[i + 1] != '\n') out.back().push_back('\n');
        } else {
            out.back().push_back(value[i]);
        }
    }
    return out;
}

}  // namespace kinloom::carddav
