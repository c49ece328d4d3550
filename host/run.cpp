#include <glib/gstdio.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_config.hpp"
#include "db/database.hpp"
#include "host.hpp"

extern "C" void kinloom_packed_register_resource(void);

namespace kinloom::host {

namespace {

void fail_to_build(const char* diagnostic) { fail_startup("运行应用时出错", diagnostic); }

// The per-user data directory joined with the application id, and the store in it.
void setup(Host& host) {
    const char* base = g_get_user_data_dir();
    if (base == nullptr || *base == '\0' || !g_path_is_absolute(base))
        fail_startup("无法获取应用数据目录",
                     std::string("no absolute per-user data directory is known (got \"") + (base ? base : "") + "\")");
    gchar* dir = g_build_filename(base, kAppId.data(), nullptr);
    // An existing directory is the normal case; any other failure shows up
    // when the store cannot be created in it. Only the user may look inside,
    // also in a folder an earlier version made open to all.
    g_mkdir_with_parents(dir, 0700);
    g_chmod(dir, 0700);
    gchar* path = g_build_filename(dir, kStoreFileName.data(), nullptr);
    auto db = Database::open(path);
    g_free(path);
    g_free(dir);
    if (!db) fail_startup("数据库初始化失败", db.error().diagnostic());
    host.state = std::make_unique<AppState>(std::move(*db));
}

WebKitSettings* make_settings() {
    WebKitSettings* settings = webkit_settings_new();
    // No compositing: first paint comes sooner and the web process stays
    // tens of MiB smaller; the document is a plain form-and-list page.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_webaudio(settings, FALSE);
    webkit_settings_set_enable_webgl(settings, FALSE);
    webkit_settings_set_enable_media(settings, FALSE);
    return settings;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
    // The document needs no device, location or notification access.
    webkit_permission_request_deny(request);
    return TRUE;
}

void on_web_view_close(WebKitWebView*, gpointer data) {
    auto* host = static_cast<Host*>(data);
    if (host->window) gtk_widget_destroy(GTK_WIDGET(host->window));
}

gboolean on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    // A crashed page would leave a blank window; the store is unaffected, so
    // reloading gives the user back a working (locked or unlocked) document.
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
    return FALSE;
}

void on_window_destroy(GtkWidget*, gpointer data) {
    auto* host = static_cast<Host*>(data);
    host->window = nullptr;
    gtk_main_quit();
}

void set_window_icons(GtkWindow* window) {
    GList* icons = nullptr;
    for (const char* size : {"32", "128", "256"}) {
        std::string path = std::string(kHostResourceRoot) + "/icons/" + size + ".png";
        if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource(path.c_str(), nullptr))
            icons = g_list_append(icons, pixbuf);
    }
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
}

void create_view(Host& host) {
    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    // One small page: no page cache, a small memory cache.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_document_scheme(context);
    install_downloads(context, host);
    if (kAutomationAllowed) install_automation(context, host);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    install_bridge(content, host);

    WebKitSettings* settings = make_settings();
    host.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                             "user-content-manager", content, "is-controlled-by-automation",
                                             kAutomationAllowed ? TRUE : FALSE, nullptr));
    g_object_unref(settings);
    g_object_unref(content);
    g_object_unref(context);

    g_signal_connect(host.view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
    g_signal_connect(host.view, "close", G_CALLBACK(on_web_view_close), &host);
    g_signal_connect(host.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
    install_navigation_policy(host);
    install_script_dialogs(host);

    // Loading starts before the rest of the window is built: the web process
    // then starts up while this one makes the menu and shows the window.
    webkit_web_view_load_uri(host.view, kStartUri.data());
}

void create_window(Host& host) {
    host.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(host.window, kProductName.data());
    gtk_window_set_position(host.window, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(host.window, TRUE);
    set_window_icons(host.window);
    g_signal_connect(host.window, "destroy", G_CALLBACK(on_window_destroy), &host);

    GtkAccelGroup* accelerators = gtk_accel_group_new();
    gtk_window_add_accel_group(host.window, accelerators);
    GtkWidget* menu_bar = build_menu_bar(host, accelerators);
    g_object_unref(accelerators);

    // The sizes are the document's: the menu bar comes on top of them.
    GtkWidget* view = GTK_WIDGET(host.view);
    gtk_widget_set_size_request(view, kWindowMinWidth, kWindowMinHeight);
    gtk_widget_set_hexpand(view, TRUE);
    gtk_widget_set_vexpand(view, TRUE);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(host.window), box);

    gtk_widget_show_all(box);
    int menu_height = 0;
    gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_height);
    gtk_window_set_default_size(host.window, kWindowWidth, kWindowHeight + menu_height);

    gtk_widget_show(GTK_WIDGET(host.window));
    gtk_widget_grab_focus(view);
}

// The name this copy claims on the session bus: one window per store. The
// usual data folder gives the application id itself; another folder (a
// second account's test home, the end-to-end suites' throw-away homes) gets
// a name of its own, so copies on different stores never meet.
std::string instance_name() {
    const char* data = g_get_user_data_dir();
    gchar* usual = g_build_filename(g_get_home_dir(), ".local", "share", nullptr);
    std::string name(kAppId);
    if (data != nullptr && g_strcmp0(data, usual) != 0) {
        gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, data, -1);
        name += ".d";
        name.append(digest, 16);
        g_free(digest);
    }
    g_free(usual);
    return name;
}

void on_activate(GApplication*, gpointer data) {
    auto* host = static_cast<Host*>(data);
    if (host->window) gtk_window_present(host->window);
}

// True when another copy already shows this store: it has been asked to
// bring its window forward, and this one has nothing more to do. Without a
// session bus there is no one to ask, and the program runs on its own.
bool hand_over_to_running_copy(Host& host) {
    const std::string name = instance_name();
    GApplication* app = g_application_new(name.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    GError* error = nullptr;
    if (!g_application_register(app, nullptr, &error)) {
        g_clear_error(&error);
        g_object_unref(app);
        return false;
    }
    if (g_application_get_is_remote(app)) {
        g_application_activate(app);
        // The request must be on the bus before this process ends.
        if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
            g_dbus_connection_flush_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_object_unref(app);
        return true;
    }
    // Kept for the program's life: it owns the name, hears later launches
    // and sends the notifications.
    g_signal_connect(app, "activate", G_CALLBACK(on_activate), &host);
    host.app = app;
    return false;
}

}  // namespace

void fail_startup(const char* message, const std::string& diagnostic) {
    std::string line = std::string(message) + ": " + diagnostic + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    // At once: the window, if any, goes with the process.
    std::_Exit(101);
}

void run() {
    // Past a file-size limit a write then fails with an error the user sees,
    // instead of the signal ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    g_set_prgname(kAppId.data());
    g_set_application_name(kProductName.data());
    install_font_aliases();
    avoid_unanswered_xim();
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = g_getenv("DISPLAY");
        fail_to_build((std::string("cannot open the display (DISPLAY=\"") + (display ? display : "") + "\")").c_str());
    }
    kinloom_packed_register_resource();
    gtk_window_set_default_icon_name(kAppId.data());

    static Host host;
    if (hand_over_to_running_copy(host)) return;
    create_view(host);
    // On the worker, ahead of every request: opening (or first creating) the
    // store then overlaps the window's making and the web process's start
    // instead of holding up the loop the web process needs.
    open_store_on_worker(host, setup);
    create_window(host);
    // Reading the desktop's setting costs a session-bus connection; done while
    // the web process starts, and still before anything is drawn.
    follow_desktop_color_scheme();
    gtk_main();
    stop_bridge();
    // The names must not outlive the unlocked window.
    withdraw_unlock_notification(host);
    host.state.reset();
}

}  // namespace kinloom::host
