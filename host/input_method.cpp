/*
 * Decides from plain values whether GTK's XIM method would be left without a server, and extracts
 * that server's name from XMODIFIERS.
 */
#include "input_method.hpp"

#include <array>

namespace kinloom::host {

std::string xim_server_name(std::string_view xmodifiers) {
    constexpr std::string_view kKey = "@im=";
    const auto at = xmodifiers.find(kKey);
    if (at == std::string_view::npos) return {};
    auto name = xmodifiers.substr(at + kKey.size());
    // The name ends at the next "@" or space: "@im=fcitx@im=ibus" gives "fcitx". With neither, end
    // is npos and substr takes the rest.
    const auto end = name.find_first_of("@ ");
    return std::string(name.substr(0, end));
}

namespace {

// The locales GTK's XIM module declares as its own (Thai has a module of its own).
bool xim_is_default_for(std::string_view locale) {
    constexpr std::array<std::string_view, 3> kLanguages = {"zh", "ja", "ko"};
    for (auto language : kLanguages) {
        // The code must end or be followed by "_" or ".", so "zh_CN.UTF-8" matches and a longer
        // code starting with "zh" does not.
        if (locale.substr(0, language.size()) == language &&
            (locale.size() == language.size() || locale[language.size()] == '_' || locale[language.size()] == '.'))
            return true;
    }
    return false;
}

}  // namespace

bool use_simple_input_method(const InputMethodScene& scene) {
    // An explicit module setting outranks the locale.
    const bool xim = scene.gtk_im_module.empty() ? xim_is_default_for(scene.locale) && !scene.other_module_installed
                                                 : scene.gtk_im_module == "xim";
    return xim && !scene.xim_server_running;
}

}  // namespace kinloom::host
