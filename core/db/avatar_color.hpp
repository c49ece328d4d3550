#pragma once

#include <array>
#include <string>

namespace kinloom::db {

// The colours a new contact's avatar is drawn from.
extern const std::array<std::string, 7> kAvatarColors;

// One of kAvatarColors, drawn at random for a contact made without a colour.
const std::string& random_avatar_color();

}  // namespace kinloom::db
