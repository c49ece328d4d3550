#include "json_keys.hpp"

#include <nlohmann/json.hpp>
#include <unordered_set>
#include <vector>

namespace kinloom {

namespace {

// One open object or array.
struct Level {
    bool object = false;
    bool expect_key = false;
    // Small objects are compared by hand; past this many keys, by hash.
    std::vector<std::string> few;
    std::unordered_set<std::string> many;

    bool insert(std::string key) {
        constexpr std::size_t kFew = 16;
        if (!many.empty()) return many.insert(std::move(key)).second;
        for (const auto& seen : few) {
            if (seen == key) return false;
        }
        few.push_back(std::move(key));
        if (few.size() > kFew) {
            many.insert(few.begin(), few.end());
            few.clear();
        }
        return true;
    }
};

// A key as written, escapes and all, to the text it names.
std::string decoded(std::string_view raw) {
    if (raw.find('\\') == std::string_view::npos) return std::string(raw);
    std::string quoted = "\"";
    quoted.append(raw).push_back('"');
    auto value = nlohmann::json::parse(quoted, nullptr, false);
    return value.is_string() ? value.get<std::string>() : std::string(raw);
}

}  // namespace

std::string duplicate_key_message(std::string_view key) { return "参数中有重复的键: " + std::string(key); }

std::optional<std::string> duplicate_key(std::string_view json) {
    std::vector<Level> levels;
    const std::size_t n = json.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = json[i];
        if (c == '"') {
            const std::size_t start = ++i;
            while (i < n && json[i] != '"') i += json[i] == '\\' ? 2 : 1;
            if (i >= n) return std::nullopt;
            if (!levels.empty() && levels.back().object && levels.back().expect_key) {
                levels.back().expect_key = false;
                std::string key = decoded(json.substr(start, i - start));
                if (!levels.back().insert(key)) return key;
            }
        } else if (c == '{') {
            levels.push_back({true, true, {}, {}});
        } else if (c == '[') {
            levels.push_back({});
        } else if (c == '}' || c == ']') {
            if (levels.empty()) return std::nullopt;
            levels.pop_back();
        } else if (c == ',') {
            if (!levels.empty() && levels.back().object) levels.back().expect_key = true;
        }
    }
    return std::nullopt;
}

}  // namespace kinloom
