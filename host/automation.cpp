#include "app_config.hpp"
#include "host.hpp"

namespace kinloom::host {

namespace {

// WebDriver asks for a browsing context: the one window's view, made with
// is-controlled-by-automation.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) { return static_cast<Host*>(data)->view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    // browserName in the session's capabilities must match this name.
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, kAutomationName.data());
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

}  // namespace

void install_automation(WebKitWebContext* context, Host& host) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &host);
}

}  // namespace kinloom::host
