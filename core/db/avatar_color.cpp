#include "avatar_color.hpp"

#include <random>

#include "../records.hpp"

namespace kinloom::db {

// The first is the schema's default, which an update without a colour keeps.
const std::array<std::string, 7> kAvatarColors = {
    std::string(kDefaultAvatarColor), "#34c759", "#ff9500", "#ff3b30", "#af52de", "#5856d6", "#ff2d55"};

// A 64-bit generator seeded once from the system's secure random source.
const std::string& random_avatar_color() {
    thread_local std::mt19937_64 generator{[] {
        std::random_device source;
        std::seed_seq seed{source(), source(), source(), source()};
        return std::mt19937_64(seed);
    }()};
    return kAvatarColors[generator() % kAvatarColors.size()];
}

}  // namespace kinloom::db
