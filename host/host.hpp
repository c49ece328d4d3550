#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "app_state.hpp"

// The GTK 3 + WebKitGTK backend: one window, one web view, the packed
// document on its own scheme, and `invoke` carried to the core. It knows
// nothing of records: a name and JSON text in, a reply text out.
namespace kinloom::host {

struct Host {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    // Owns the bus name; none without a session bus (then no notifications).
    GApplication* app = nullptr;
    // Placed by the setup step before the loop handles any request.
    std::unique_ptr<AppState> state;
};

// Builds the program's window and runs it; returns when the window is gone.
void run();

// Pieces of the window, each in its own file.
void register_document_scheme(WebKitWebContext* context);
void install_bridge(WebKitUserContentManager* manager, Host& host);
// Answers a request on the document's scheme that carries a command (a
// POST to kInvokePath + its name, the arguments' JSON as the body); false
// for any other path, which is a packed file's.
bool take_invoke_request(WebKitURISchemeRequest* request, std::string_view escaped_path);
// Runs `open` on the worker before any request: requests sent meanwhile
// wait for it. Right after install_bridge.
void open_store_on_worker(Host& host, void (*open)(Host&));
// Waits for the command in progress; before the store is closed.
void stop_bridge();
void install_navigation_policy(Host& host);
void install_script_dialogs(Host& host);
void install_downloads(WebKitWebContext* context, Host& host);
// The user's Downloads folder, or the home folder when none is configured.
std::string download_directory();
void install_automation(WebKitWebContext* context, Host& host);
GtkWidget* build_menu_bar(Host& host, GtkAccelGroup* accelerators);
void follow_desktop_color_scheme();
// Before GTK starts (no other thread yet): points the web process's fontconfig
// at the document's font names mapped to this desktop's faces.
void install_font_aliases();
// Undoes that, and avoid_unanswered_xim, for programs the window starts (the link handler).
void restore_user_environment(GAppLaunchContext* context);
// Before gtk_init: GTK's XIM method with no XIM server to answer leaves the
// web view unpainted once a field has the focus; the simple method is used then.
void avoid_unanswered_xim();
void restore_user_input_method(GAppLaunchContext* context);

// The desktop notification of today's dates and due contacts, sent after an
// unlock when the user has switched it on; withdrawn once the vault locks.
void send_unlock_notification(Host& host, const std::string& title, const std::string& body);
void withdraw_unlock_notification(Host& host);

// Shows `text` in the document's error banner.
void show_failure(WebKitWebView* view, const std::string& text);
// Every file the program saves that could not be saved: the banner says
// "无法保存到下载文件夹: <reason>".
void report_save_failure(WebKitWebView* view, const std::string& reason);
// A download written whole, under the name it got in the Downloads folder.
void report_saved(WebKitWebView* view, const std::string& file_name);

// Ends the program at start-up: "<message>: <diagnostic>" on stderr, status 101.
[[noreturn]] void fail_startup(const char* message, const std::string& diagnostic);

}  // namespace kinloom::host
