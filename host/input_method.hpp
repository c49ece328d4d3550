#pragma once

#include <string>
#include <string_view>

// Which GTK input method the window uses. No GTK here.
namespace kinloom::host {

// What decides GTK's choice at start.
struct InputMethodScene {
    std::string gtk_im_module = {};  // GTK_IM_MODULE, empty when unset
    std::string locale = {};         // LC_ALL, else LC_CTYPE, else LANG
    std::string xmodifiers = {};     // XMODIFIERS, empty when unset
    // Another method that GTK would pick for the locale is installed (ibus, fcitx, uim).
    bool other_module_installed = false;
    // The XIM server that XMODIFIERS names owns its selection on the display.
    bool xim_server_running = false;
};

// The server name in XMODIFIERS ("@im=fcitx" gives "fcitx"); empty when none.
std::string xim_server_name(std::string_view xmodifiers);

// True when GTK would use its XIM module with no XIM server to talk to: for
// Chinese, Japanese and Korean locales it is the default when no other
// method is installed. WebKitGTK then stops painting the window once a text
// field has the focus, so the built-in simple method is used instead.
bool use_simple_input_method(const InputMethodScene& scene);

// The method GTK is told to use in that case.
inline constexpr std::string_view kSimpleInputMethod = "gtk-im-context-simple";

}  // namespace kinloom::host
