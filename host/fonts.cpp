#include <fontconfig/fontconfig.h>
#include <glib/gstdio.h>

#include <optional>
#include <string>

#include "app_config.hpp"
#include "font_aliases.hpp"
#include "host.hpp"

namespace kinloom::host {

namespace {

// The user's own value, for the programs this one starts.
std::optional<std::string> user_fontconfig_file;
bool aliases_installed = false;

std::string default_config_file() {
    // The file fontconfig would read now: the user's FONTCONFIG_FILE if set.
    FcChar8* file = FcConfigFilename(nullptr);
    if (file == nullptr) return {};
    std::string path(reinterpret_cast<const char*>(file));
    FcStrFree(file);
    return path;
}

// Rewritten only when the text changes, atomically, so a second copy of the
// program starting at the same moment never reads half a file.
bool write_if_changed(const std::string& path, const std::string& text) {
    gchar* current = nullptr;
    gsize length = 0;
    if (g_file_get_contents(path.c_str(), &current, &length, nullptr)) {
        bool same = std::string_view(current, length) == text;
        g_free(current);
        if (same) return true;
    }
    return g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                    G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace

void install_font_aliases() {
    std::string base = default_config_file();
    if (base.empty() || !g_file_test(base.c_str(), G_FILE_TEST_IS_REGULAR)) return;
    auto roles = resolve_font_roles();
    if (!roles) return;

    gchar* dir = g_build_filename(g_get_user_runtime_dir(), kAppId.data(), nullptr);
    gchar* file = g_build_filename(dir, "fonts.conf", nullptr);
    std::string path(file);
    g_free(file);
    bool ready = g_mkdir_with_parents(dir, 0700) == 0 && write_if_changed(path, font_aliases_config(base, *roles));
    g_free(dir);
    // The web process inherits the environment; without the file the page
    // keeps fontconfig's own choices, only slower to reach.
    if (!ready) return;
    if (const char* own = g_getenv("FONTCONFIG_FILE")) user_fontconfig_file = own;
    g_setenv("FONTCONFIG_FILE", path.c_str(), TRUE);
    aliases_installed = true;
}

void restore_user_environment(GAppLaunchContext* context) {
    restore_user_input_method(context);
    if (!aliases_installed) return;
    if (user_fontconfig_file)
        g_app_launch_context_setenv(context, "FONTCONFIG_FILE", user_fontconfig_file->c_str());
    else
        g_app_launch_context_unsetenv(context, "FONTCONFIG_FILE");
}

}  // namespace kinloom::host
