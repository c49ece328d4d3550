/*
 * Makes random ids and UTC timestamps as text. now_timestamp reads the system clock and passes it
 * to format_timestamp, whose result depends on its arguments alone.
 */
#include "ids.hpp"

#include <uuid/uuid.h>

#include <cstdio>
#include <ctime>

namespace kinloom {

std::string new_id() {
    uuid_t raw;
    uuid_generate_random(raw);
    // Room for 36 characters and the terminating zero, which the returned string leaves out.
    char text[37];
    uuid_unparse_lower(raw, text);
    return std::string(text, 36);
}

std::string format_timestamp(std::int64_t seconds, std::uint32_t nanoseconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[48];
    int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                          tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    // The coarsest unit that divides evenly wins, zero-padded to keep its place value: 120000000
    // gives .120, 1500000 gives .001500 and 7 gives .000000007.
    if (nanoseconds != 0) {
        if (nanoseconds % 1'000'000 == 0) {
            n += std::snprintf(buf + n, sizeof buf - n, ".%03u", nanoseconds / 1'000'000);
        } else if (nanoseconds % 1'000 == 0) {
            n += std::snprintf(buf + n, sizeof buf - n, ".%06u", nanoseconds / 1'000);
        } else {
            n += std::snprintf(buf + n, sizeof buf - n, ".%09u", nanoseconds);
        }
    }
    std::string out(buf, static_cast<std::size_t>(n));
    out += "+00:00";
    return out;
}

// The real-time clock can be set back, so a later call may return an earlier time.
std::string now_timestamp() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return format_timestamp(ts.tv_sec, static_cast<std::uint32_t>(ts.tv_nsec));
}

}  // namespace kinloom
