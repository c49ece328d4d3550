#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// A table described once: its columns in the store's order, each with its
// JSON key, its record member, its SQL type, its default and who gives its
// value. The SQL texts, the row reader, the JSON keys, the export's members
// and the document's record and request types (api_shape) are derived from
// it, so a new column is its line here, its migration and whatever shows it.
namespace kinloom {

// When a column is written: `Once` on insert only (the key, the creation
// time); `Always` on insert and on every update.
enum class Written { Once, Always };

// Who gives a column's value: the caller, in every create request
// (`Required`) or when it likes (`Optional`, then the default or the core's
// own value), or the core alone (the key, the times).
enum class Given { Required, Optional, ByCore };

// What a column holds when a record arrives without it (an import): the
// schema's default ('' when it has none), a new key, the moment of writing,
// the record's own creation time, or a colour drawn from the palette.
enum class Fallback { Default, NewId, Now, CreationTime, DrawnColor };

template <class Record>
struct Column {
    std::string_view name;  // in the store
    std::string_view key;   // in the JSON
    std::string Record::*member;
    std::string_view type;
    // The schema's DEFAULT; none for a column that every insert must give.
    std::optional<std::string_view> default_value;
    Written written = Written::Always;
    Given given = Given::Optional;
    // Its name in the messages about a record that cannot be read ("缺少姓名").
    std::string_view label = {};
    Fallback fallback = Fallback::Default;
};

// The first column is the key: updates and deletes find a row by it.
template <class Record, std::size_t N>
struct Table {
    using RecordType = Record;
    static constexpr std::size_t size = N;
    std::string_view name;
    std::array<Column<Record>, N> columns;
};

template <class Record, std::size_t N>
Table(std::string_view, std::array<Column<Record>, N>) -> Table<Record, N>;

// A text being written at compile time. (std::string would do, but clang
// cannot yet run libstdc++'s short-string code in a constant expression.)
struct TextBuffer {
    static constexpr std::size_t kCapacity = 4096;
    char bytes[kCapacity]{};
    std::size_t length = 0;

    constexpr TextBuffer& operator+=(std::string_view text) {
        for (char c : text) bytes[length++] = c;
        return *this;
    }
    constexpr TextBuffer& operator+=(std::size_t n) {
        char digits[20]{};
        std::size_t count = 0;
        do digits[count++] = static_cast<char>('0' + n % 10);
        while (n /= 10);
        while (count) bytes[length++] = digits[--count];
        return *this;
    }
    constexpr std::string_view view() const { return {bytes, length}; }
};

constexpr TextBuffer concat(std::initializer_list<std::string_view> parts) {
    TextBuffer out;
    for (std::string_view part : parts) out += part;
    return out;
}

// A text made at compile time, kept with a closing NUL for C interfaces.
template <std::size_t N>
struct FixedText {
    char bytes[N + 1]{};
    constexpr std::string_view view() const { return {bytes, N}; }
    constexpr const char* c_str() const { return bytes; }
};

// Fixes the text `make` (a lambda returning a TextBuffer) at compile time.
template <auto make>
consteval auto fixed_text() {
    constexpr std::size_t n = make().length;
    FixedText<n> out;
    const TextBuffer text = make();
    std::copy_n(text.bytes, n, out.bytes);
    return out;
}

// The keys of a table's compact JSON in column order, each with the
// punctuation before it: `{"id":`, `,"name":`, ...
template <const auto& table>
struct JsonKeys {
    static constexpr std::size_t N = std::remove_cvref_t<decltype(table)>::size;
    static constexpr auto text = fixed_text<[] {
        TextBuffer s;
        for (std::size_t i = 0; i < N; ++i) {
            s += i ? ",\"" : "{\"";
            s += table.columns[i].key;
            s += "\":";
        }
        return s;
    }>();
    static constexpr std::array<std::string_view, N> keys = [] {
        std::array<std::string_view, N> out{};
        std::size_t at = 0;
        for (std::size_t i = 0; i < N; ++i) {
            const std::size_t length = table.columns[i].key.size() + 4;
            out[i] = text.view().substr(at, length);
            at += length;
        }
        return out;
    }();
};

// The column indices of a table in byte order of their JSON keys.
template <const auto& table>
constexpr auto key_order() {
    constexpr std::size_t N = std::remove_cvref_t<decltype(table)>::size;
    std::array<std::size_t, N> order{};
    for (std::size_t i = 0; i < N; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [](std::size_t a, std::size_t b) { return table.columns[a].key < table.columns[b].key; });
    return order;
}

}  // namespace kinloom
