#pragma once

#include <optional>
#include <string>
#include <string_view>

// The document asks for the fonts of the system it was drawn for (the system
// UI font, the Simplified Chinese UI font). These rules hand WebKit the faces
// this desktop has for those roles. No GTK here.
namespace kinloom::host {

// The families this desktop resolves for each role.
struct FontRoles {
    std::string interface;  // what "sans-serif" resolves to
    std::string chinese;    // what "sans-serif" resolves to for Simplified Chinese
};

// A fontconfig file: everything in `base_config` (the user's own fontconfig
// setup), then each family the document names replaced by its role's face.
// The replacement is the whole family list, not a preference: WebKit takes a
// font only when the match is the family first asked for, and with the long
// default fallback lists it checks every alias at length before giving up.
std::string font_aliases_config(std::string_view base_config, const FontRoles& roles);

// Resolves the roles with the current fontconfig setup; nothing when either
// role finds no face.
std::optional<FontRoles> resolve_font_roles();

}  // namespace kinloom::host
