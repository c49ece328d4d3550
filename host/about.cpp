#include <string>
#include <vector>

#include "app_config.hpp"
#include "host.hpp"

namespace kinloom::host {

namespace {

struct BundledLibrary {
    const char* name;
    const char* version;
    const char* licence;
};

// The same list the package's copyright file is written from.
constexpr BundledLibrary kBundledLibraries[] = {
#include "bundled_libraries.inc"
};

GtkWidget* build_dialog(GtkWindow* parent) {
    GtkWidget* dialog = gtk_about_dialog_new();
    GtkAboutDialog* about = GTK_ABOUT_DIALOG(dialog);
    gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_about_dialog_set_program_name(about, kProductName.data());
    gtk_about_dialog_set_version(about, kProductVersion.data());
    gtk_about_dialog_set_logo_icon_name(about, kAppId.data());
    gtk_about_dialog_set_comments(about, "人脉笔记：联系人、人际关系和互动记录");
    gtk_about_dialog_set_copyright(about, "© 2026 The Kinloom developers");
    // The LICENSE file at the top of the source tree.
    gtk_about_dialog_set_license_type(about, GTK_LICENSE_MIT_X11);
    gtk_about_dialog_set_website(about, kWebsite.data());
    gtk_about_dialog_set_website_label(about, "kinloom.org");
    // After the program name, which sets an English title of its own.
    gtk_window_set_title(GTK_WINDOW(dialog), "关于 Kinloom");

    // GTK copies the texts; the rows need only outlive the call.
    std::vector<std::string> rows;
    for (const BundledLibrary& library : kBundledLibraries)
        rows.push_back(std::string(library.name) + " " + library.version + "（" + library.licence + "）");
    std::vector<const char*> names;
    for (const std::string& row : rows) names.push_back(row.c_str());
    names.push_back(nullptr);
    gtk_about_dialog_add_credit_section(about, "内置的库", names.data());

    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_hide), nullptr);
    g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    return dialog;
}

}  // namespace

void show_about_dialog(Host& host) {
    // Made once and shown again, like GTK's own about panel.
    static GtkWidget* dialog = nullptr;
    if (!dialog) dialog = build_dialog(host.window);
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace kinloom::host
