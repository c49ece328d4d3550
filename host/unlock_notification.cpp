#include <string>

#include "host.hpp"

namespace kinloom::host {

namespace {

constexpr const char* kNotificationId = "unlock";
bool shown = false;

}  // namespace

void send_unlock_notification(Host& host, const std::string& title, const std::string& body) {
    if (host.app == nullptr) return;
    GNotification* notification = g_notification_new(title.c_str());
    g_notification_set_body(notification, body.c_str());
    // No default action: clicking it activates the application, which
    // brings the window forward.
    g_application_send_notification(host.app, kNotificationId, notification);
    g_object_unref(notification);
    shown = true;
}

void withdraw_unlock_notification(Host& host) {
    if (host.app == nullptr || !shown) return;
    g_application_withdraw_notification(host.app, kNotificationId);
    shown = false;
}

}  // namespace kinloom::host
