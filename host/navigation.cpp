/*
 * Keeps the web view on the packed document and sends permitted links to the system's handler.
 * WebKit asks before a navigation or a new window, and the answer comes from the first case that
 * fits: no address, the downloads folder, the document's own addresses, then anything else, which
 * is refused and at most opened outside.
 */
#include <string_view>

#include "host.hpp"
#include "links.hpp"

namespace kinloom::host {

namespace {

// A blob or data address made by our own document (the export download).
bool is_document_object(std::string_view uri) {
    // A blob address carries its maker's origin after this prefix, so what is left once it is cut
    // off can be tested like an ordinary address.
    constexpr std::string_view kBlob = "blob:";
    return uri.starts_with(kBlob) && is_document_uri(uri.substr(kBlob.size()));
}

// Reduces the modifier bits to the two groups the link rule knows. Ctrl+Alt with a click sets both
// flags, and the rule then refuses the link because of Alt.
LinkClick click_of(WebKitNavigationAction* action, bool new_window) {
    guint modifiers = webkit_navigation_action_get_modifiers(action);
    return {
        .by_click = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED,
        .button = webkit_navigation_action_get_mouse_button(action),
        .new_window = new_window,
        .control_or_shift = (modifiers & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0,
        .super_or_alt = (modifiers & (GDK_SUPER_MASK | GDK_META_MASK | GDK_MOD1_MASK)) != 0,
    };
}

void open_with_system(Host& host, const char* uri) {
    // The display comes from the window, so host.window must still exist. The context is owned
    // here and released at the end.
    GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(host.window)));
    gdk_app_launch_context_set_timestamp(context, GDK_CURRENT_TIME);
    // The handler is the user's program, not part of this window.
    restore_user_environment(G_APP_LAUNCH_CONTEXT(context));
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, G_APP_LAUNCH_CONTEXT(context), &error)) g_clear_error(&error);
    g_object_unref(context);
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* host = static_cast<Host*>(data);
    // A response decision is not a navigation decision, so the cast below would be wrong for it;
    // FALSE leaves it to WebKit's default.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;

    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    if (uri == nullptr) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // The export notice's "在文件夹中显示": the folder the download went to.
    if (g_str_equal(uri, "kinloom-downloads:")) {
        // The address serves only as a signal and is never loaded. This case comes before the
        // click rule, which would turn its scheme down.
        webkit_policy_decision_ignore(decision);
        if (gchar* folder = g_filename_to_uri(download_directory().c_str(), nullptr, nullptr)) {
            open_with_system(*host, folder);
            g_free(folder);
        }
        return TRUE;
    }
    if (!new_window && (is_document_uri(uri) || is_document_object(uri) || g_str_equal(uri, "about:blank"))) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Never away from the packed document, in any frame, and no new windows.
    webkit_policy_decision_ignore(decision);
    // Ctrl with a primary click on an https link opens the system's browser; a plain click on the
    // same link, without a new window, does nothing.
    if (opens_with_system_handler(uri, click_of(action, new_window))) open_with_system(*host, uri);
    return TRUE;
}

}  // namespace

void install_navigation_policy(Host& host) {
    // Connects to the view itself, so host.view must be set before this is called.
    g_signal_connect(host.view, "decide-policy", G_CALLBACK(on_decide_policy), &host);
}

}  // namespace kinloom::host
