#include "host.hpp"

namespace kinloom::host {

namespace {

// WebKit answers prefers-color-scheme from GTK's dark-theme preference, which
// GTK 3 does not take from the desktop by itself: we carry it over.
void prefer_dark(bool dark) {
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

// The freedesktop appearance setting: 0 no preference, 1 dark, 2 light.
void apply_portal_value(GVariant* value) {
    while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        g_variant_unref(value);
        value = inner;
    }
    if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) prefer_dark(g_variant_get_uint32(value) == 1);
    if (value) g_variant_unref(value);
}

void on_portal_changed(GDBusProxy*, gchar*, gchar* signal, GVariant* parameters, gpointer) {
    if (g_strcmp0(signal, "SettingChanged") != 0) return;
    const char* ns = nullptr;
    const char* key = nullptr;
    GVariant* value = nullptr;
    g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
    if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0)
        apply_portal_value(g_variant_ref(value));
    g_variant_unref(value);
}

void on_portal_read(GObject* source, GAsyncResult* result, gpointer) {
    GVariant* reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), result, nullptr);
    if (!reply) return;  // no portal: keep what GSettings or the theme said
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    apply_portal_value(value);
}

void on_portal_proxy(GObject*, GAsyncResult* result, gpointer) {
    GDBusProxy* proxy = g_dbus_proxy_new_for_bus_finish(result, nullptr);
    if (!proxy) return;
    g_signal_connect(proxy, "g-signal", G_CALLBACK(on_portal_changed), nullptr);
    g_dbus_proxy_call(proxy, "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"),
                      G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, on_portal_read, nullptr);
    // The proxy lives as long as the program, to keep hearing changes.
}

void on_gnome_setting_changed(GSettings* settings, gchar*, gpointer) {
    gchar* scheme = g_settings_get_string(settings, "color-scheme");
    prefer_dark(g_strcmp0(scheme, "prefer-dark") == 0);
    g_free(scheme);
}

}  // namespace

void follow_desktop_color_scheme() {
    // GNOME's own key answers at once, without waiting on D-Bus.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (schema && g_settings_schema_has_key(schema, "color-scheme")) {
        GSettings* settings = g_settings_new("org.gnome.desktop.interface");
        on_gnome_setting_changed(settings, nullptr, nullptr);
        g_signal_connect(settings, "changed::color-scheme", G_CALLBACK(on_gnome_setting_changed), nullptr);
    }
    if (schema) g_settings_schema_unref(schema);

    // Every other desktop speaks through the settings portal; asked without
    // blocking start-up.
    g_dbus_proxy_new_for_bus(G_BUS_TYPE_SESSION, G_DBUS_PROXY_FLAGS_DO_NOT_LOAD_PROPERTIES, nullptr,
                             "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                             "org.freedesktop.portal.Settings", nullptr, on_portal_proxy, nullptr);
}

}  // namespace kinloom::host
