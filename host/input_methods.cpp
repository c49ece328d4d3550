// Reads the scene of input_method.hpp off the environment and the display,
// and tells GTK to use its simple method where XIM would leave the window
// unpainted. Runs before gtk_init: GTK reads GTK_IM_MODULE when it makes the
// first input context.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "host.hpp"
#include "input_method.hpp"

// Last: Xlib's macros (Status, None, Bool) would clash with the headers above.
#include <X11/Xlib.h>

namespace kinloom::host {

namespace {

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool other_method_installed() {
    std::ifstream cache(KINLOOM_GTK_IMMODULES_CACHE);
    std::stringstream text;
    text << cache.rdbuf();
    const std::string listed = text.str();
    for (const char* module : {"im-ibus.so", "im-fcitx", "im-uim.so"})
        if (listed.find(module) != std::string::npos) return true;
    return false;
}

// The user's own setting, when it was replaced.
bool replaced = false;
std::string user_setting;
bool user_had_setting = false;

bool xim_server_running(const std::string& name) {
    if (name.empty()) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const std::string selection = "@server=" + name;
    const Atom atom = XInternAtom(display, selection.c_str(), True);
    const bool owned = atom != None && XGetSelectionOwner(display, atom) != None;
    XCloseDisplay(display);
    return owned;
}

}  // namespace

void avoid_unanswered_xim() {
    InputMethodScene scene;
    scene.gtk_im_module = env("GTK_IM_MODULE");
    scene.locale = env("LC_ALL");
    if (scene.locale.empty()) scene.locale = env("LC_CTYPE");
    if (scene.locale.empty()) scene.locale = env("LANG");
    scene.xmodifiers = env("XMODIFIERS");
    // Only worth a look at the files and the display where XIM is in play.
    if (scene.gtk_im_module.empty()) scene.other_module_installed = other_method_installed();
    scene.xim_server_running = xim_server_running(xim_server_name(scene.xmodifiers));
    if (!use_simple_input_method(scene)) return;
    replaced = true;
    user_had_setting = std::getenv("GTK_IM_MODULE") != nullptr;
    user_setting = scene.gtk_im_module;
    setenv("GTK_IM_MODULE", std::string(kSimpleInputMethod).c_str(), 1);
}

void restore_user_input_method(GAppLaunchContext* context) {
    if (!replaced) return;
    if (user_had_setting)
        g_app_launch_context_setenv(context, "GTK_IM_MODULE", user_setting.c_str());
    else
        g_app_launch_context_unsetenv(context, "GTK_IM_MODULE");
}

}  // namespace kinloom::host
