#pragma once

#include <cstdint>
#include <string>

namespace kinloom {

// A random UUID version 4, canonical lower-case form (36 characters).
std::string new_id();

// The current UTC time as RFC 3339 text with the offset "+00:00".
std::string now_timestamp();

// Seconds since the epoch plus nanoseconds, written with the fewest of
// 0, 3, 6 or 9 fraction digits that represent the value exactly.
std::string format_timestamp(std::int64_t seconds, std::uint32_t nanoseconds);

}  // namespace kinloom
