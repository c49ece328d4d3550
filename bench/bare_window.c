// The floors for the whole-process figures: the least a GTK 3 + WebKitGTK 4.1
// program does to show a page. One window of the program's size, one web
// view, an empty page; no menu, no store, no document, no script.
//
//   bare_window [PAGE.html]
//
// Given a file, it shows that static page instead: bench/first_screen.mjs
// writes the program's first screen as one, so that floor draws the same
// texts, fonts and styles and still runs no script and has no bridge.
//
// Two choices follow the program's own, because both are the cheapest a
// WebKitGTK program can make: no accelerated compositing (with WebKit's
// default under Xvfb the page is never drawn at all, so there would be no
// first paint to time) and an ephemeral context (no disk caches or cookie
// store to open).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char kEmptyPage[] = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body></body></html>";

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 960, 680);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    WebKitWebContext* context = webkit_web_context_new_ephemeral();
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, NULL));
    g_object_unref(settings);
    g_object_unref(context);

    gtk_container_add(GTK_CONTAINER(window), view);
    gchar* page = NULL;
    if (argc > 1) {
        GError* error = NULL;
        if (!g_file_get_contents(argv[1], &page, NULL, &error)) {
            g_printerr("bare_window: %s\n", error->message);
            return 1;
        }
    }
    // No base address: the page must not load anything.
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page ? page : kEmptyPage, NULL);
    g_free(page);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
