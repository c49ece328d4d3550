#include "app_config.hpp"
#include "host.hpp"

// confirm() and alert() in a dialog of our own: titled "Kinloom", with the
// buttons in Chinese whatever the system's language. Under WebDriver the
// web view keeps its own dialog, the one WebDriver accepts or dismisses.
namespace kinloom::host {

namespace {

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
    if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_CONFIRM && type != WEBKIT_SCRIPT_DIALOG_ALERT) return FALSE;

    auto* host = static_cast<Host*>(data);
    GtkWidget* box =
        gtk_message_dialog_new(host->window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                               GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), kProductName.data());
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) gtk_dialog_add_button(GTK_DIALOG(box), "取消", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(box), "确定", GTK_RESPONSE_OK);
    // The safe answer is the default: Enter or Escape alone never deletes.
    gtk_dialog_set_default_response(GTK_DIALOG(box),
                                    type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);
    const int response = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
    return TRUE;
}

}  // namespace

void install_script_dialogs(Host& host) {
    g_signal_connect(host.view, "script-dialog", G_CALLBACK(on_script_dialog), &host);
}

}  // namespace kinloom::host
