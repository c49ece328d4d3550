#pragma once

#include <string_view>
#include <vector>

#include "records.hpp"

namespace kinloom {

// Trims characters with the Unicode White_Space property from both ends.
std::string_view trim_white_space(std::string_view text);

// Counts tags over the given tags texts: split at ASCII commas, trimmed,
// empty pieces dropped, exact text compared. Highest count first.
std::vector<TagStat> count_tags(const std::vector<std::string_view>& tag_texts);

}  // namespace kinloom
