#include "json_keys.hpp"

#include <cstring>
#include <deque>
#include <nlohmann/json.hpp>
#include <unordered_set>
#include <vector>

namespace kinloom {

namespace {

// One open object or array. Kept from one object to the next at its depth,
// so a long list of records costs no allocation per record.
struct Level {
    bool object = false;
    bool expect_key = false;
    // Small objects are compared by hand; past this many keys, by hash.
    std::vector<std::string_view> few;
    std::unordered_set<std::string_view> many;

    void open(bool is_object) {
        object = is_object;
        expect_key = is_object;
        few.clear();
        many.clear();
    }

    bool insert(std::string_view key) {
        constexpr std::size_t kFew = 16;
        if (!many.empty()) return many.insert(key).second;
        for (std::string_view seen : few) {
            if (seen == key) return false;
        }
        few.push_back(key);
        if (few.size() > kFew) {
            many.insert(few.begin(), few.end());
            few.clear();
        }
        return true;
    }
};

// A key written with escapes, as the text it names.
std::string decoded(std::string_view raw) {
    std::string quoted = "\"";
    quoted.append(raw).push_back('"');
    auto value = nlohmann::json::parse(quoted, nullptr, false);
    return value.is_string() ? value.get<std::string>() : std::string(raw);
}

}  // namespace

std::string duplicate_key_message(std::string_view key) { return "参数中有重复的键: " + std::string(key); }

std::optional<std::string> duplicate_key(std::string_view json) {
    std::vector<Level> levels;
    std::size_t depth = 0;
    // Decoded keys, where the views of the levels can point.
    std::deque<std::string> spelled;
    const char* p = json.data();
    const char* const end = p + json.size();
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            const char* start = p;
            bool escaped = false;
            for (;;) {
                p = static_cast<const char*>(std::memchr(p, '"', static_cast<std::size_t>(end - p)));
                if (p == nullptr) return std::nullopt;
                // A quote after an odd run of backslashes is part of the string.
                const char* back = p;
                while (back > start && back[-1] == '\\') --back;
                escaped = escaped || back != p || std::memchr(start, '\\', static_cast<std::size_t>(p - start));
                if ((p - back) % 2 == 0) break;
                ++p;
            }
            std::string_view key(start, static_cast<std::size_t>(p - start));
            ++p;
            if (depth == 0) continue;
            Level& level = levels[depth - 1];
            if (!level.object || !level.expect_key) continue;
            level.expect_key = false;
            if (escaped) key = spelled.emplace_back(decoded(key));
            if (!level.insert(key)) return std::string(key);
        } else if (c == '{' || c == '[') {
            if (depth == levels.size()) levels.emplace_back();
            levels[depth++].open(c == '{');
        } else if (c == '}' || c == ']') {
            if (depth == 0) return std::nullopt;
            --depth;
        } else if (c == ',') {
            if (depth > 0 && levels[depth - 1].object) levels[depth - 1].expect_key = true;
        }
    }
    return std::nullopt;
}

}  // namespace kinloom
