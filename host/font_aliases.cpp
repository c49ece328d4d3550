/*
 * Writes, as text, the fontconfig rules that map the font names the document asks for onto faces
 * this desktop has. First fontconfig is asked which family it would pick for each role; then those
 * answers go into a configuration that includes the user's own and adds one rule per family name.
 * The text is only returned here, and putting it on disk is left to the caller.
 */
#include "font_aliases.hpp"

#include <fontconfig/fontconfig.h>

#include <array>

namespace kinloom::host {

namespace {

// The family list the document's stylesheet opens with, by role. The generic
// "sans-serif" at its end is left to fontconfig as it is.
constexpr std::array<std::string_view, 4> kInterfaceFamilies = {"-apple-system", "BlinkMacSystemFont", "SF Pro Text",
                                                                "Segoe UI"};
constexpr std::array<std::string_view, 2> kChineseFamilies = {"PingFang SC", "Microsoft YaHei"};

// Replaces the five characters XML reserves with entities, so a path or face name that holds an
// ampersand or a quote cannot break the element around it. Other bytes, UTF-8 sequences included,
// pass through unchanged.
void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
}

void append_rule(std::string& out, std::string_view family, std::string_view face) {
    // Only a request that names the family itself: the default lists appended
    // to every other request name some of these families too.
    out += "  <match target=\"pattern\">\n    <test qual=\"first\" name=\"family\"><string>";
    append_escaped(out, family);
    // In fontconfig's matching a strongly bound family ranks ahead of the language, a weakly bound
    // one behind it.
    out += "</string></test>\n    <edit name=\"family\" mode=\"assign_replace\" binding=\"strong\"><string>";
    append_escaped(out, face);
    out += "</string></edit>\n  </match>\n";
}

std::optional<std::string> resolve_family(const char* pattern_text) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(pattern_text));
    if (pattern == nullptr) return std::nullopt;
    // FcFontMatch expects both substitutions first: the configuration's rules expand a generic
    // name such as "sans-serif" into real families, and the defaults fill in what the pattern
    // leaves unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::optional<std::string> family;
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name[0] != '\0')
        family = reinterpret_cast<const char*>(name);
    // The name points into the match, so it has to be copied before this.
    if (match != nullptr) FcPatternDestroy(match);
    return family;
}

}  // namespace

std::string font_aliases_config(std::string_view base_config, const FontRoles& roles) {
    std::string out =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
        "  <include ignore_missing=\"yes\">";
    append_escaped(out, base_config);
    out += "</include>\n";
    // The rules follow the include, so they are applied after the user's own.
    for (std::string_view family : kInterfaceFamilies) append_rule(out, family, roles.interface);
    for (std::string_view family : kChineseFamilies) append_rule(out, family, roles.chinese);
    out += "</fontconfig>\n";
    return out;
}

std::optional<FontRoles> resolve_font_roles() {
    // Loads the current configuration, which the nullptr arguments in resolve_family refer to.
    if (!FcInit()) return std::nullopt;
    auto interface = resolve_family("sans-serif");
    auto chinese = resolve_family("sans-serif:lang=zh-cn");
    if (!interface || !chinese) return std::nullopt;
    return FontRoles{std::move(*interface), std::move(*chinese)};
}

}  // namespace kinloom::host
