#include "host.hpp"

namespace kinloom::host {

namespace {

void on_confirm_response(GtkDialog* box, gint response, gpointer data) {
    auto* dialog = static_cast<WebKitScriptDialog*>(data);
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
    gtk_widget_destroy(GTK_WIDGET(box));
}

// confirm(): a modal question on our window, true only for OK. Other dialog
// kinds keep WebKit's own.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
    auto* host = static_cast<Host*>(data);
    // Under WebDriver the built-in dialog is the one it can accept or dismiss.
    if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;

    GtkWidget* box =
        gtk_message_dialog_new(host->window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), "Kinloom");
    gtk_dialog_add_buttons(GTK_DIALOG(box), "取消", GTK_RESPONSE_CANCEL, "确定", GTK_RESPONSE_OK, nullptr);
    // Enter should not delete anything by accident.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    webkit_script_dialog_ref(dialog);
    g_signal_connect(box, "response", G_CALLBACK(on_confirm_response), dialog);
    gtk_widget_show(box);
    return TRUE;
}

}  // namespace

void install_confirm_dialog(Host& host) {
    g_signal_connect(host.view, "script-dialog", G_CALLBACK(on_script_dialog), &host);
}

}  // namespace kinloom::host
