#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

// A table described once: its columns in the store's order, each with its
// JSON key, its record member, its SQL type and its default. The SQL texts,
// the row reader, the JSON keys and the export's members are derived from
// it at compile time, so adding a column is one line (plus its migration).
namespace kinloom {

// When a column is written: `Once` on insert only (the key, the creation
// time); `Always` on insert and on every update.
enum class Written { Once, Always };

template <class Record>
struct Column {
    std::string_view name;  // in the store
    std::string_view key;   // in the JSON
    std::string Record::*member;
    std::string_view type;
    // The schema's DEFAULT; none for a column that every insert must give.
    std::optional<std::string_view> default_value;
    Written written = Written::Always;
};

// The first column is the key: updates and deletes find a row by it.
template <class Record, std::size_t N>
struct Table {
    using RecordType = Record;
    static constexpr std::size_t size = N;
    std::string_view name;
    std::array<Column<Record>, N> columns;
};

// A text made at compile time, kept with a closing NUL for C interfaces.
template <std::size_t N>
struct FixedText {
    char bytes[N + 1]{};
    constexpr std::string_view view() const { return {bytes, N}; }
    constexpr const char* c_str() const { return bytes; }
};

// Fixes the text `make` (a lambda returning std::string) at compile time.
template <auto make>
consteval auto fixed_text() {
    constexpr std::size_t n = make().size();
    FixedText<n> out;
    const std::string text = make();
    std::copy_n(text.data(), n, out.bytes);
    return out;
}

constexpr std::string decimal(std::size_t n) {
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + n % 10));
        n /= 10;
    } while (n);
    return digits;
}

// The keys of a table's compact JSON in column order, each with the
// punctuation before it: `{"id":`, `,"name":`, ...
template <const auto& table>
struct JsonKeys {
    static constexpr std::size_t N = std::remove_cvref_t<decltype(table)>::size;
    static constexpr auto text = fixed_text<[] {
        std::string s;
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
