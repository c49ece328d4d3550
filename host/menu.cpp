/*
 * Builds the window's menu bar and carries out its items. A table of items per menu is turned into
 * GTK widgets whose "activate" signal calls a small handler with the Host as user data. Handlers
 * act on the window, run an editing command in the web view, or dispatch an event that the
 * document handles itself. The page items are made at run time from the packed page list and carry
 * their own data instead of the bare Host. The handlers look up the window and view at each click,
 * so the bar can be built before either exists.
 */
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_config.hpp"
#include "host.hpp"

namespace kinloom::host {

namespace {

// Valid only for handlers connected through menu(), which passes the Host; to_page gets a
// PageAction instead.
Host* host_of(gpointer data) { return static_cast<Host*>(data); }

// Asks for the close as the title bar's button does, so a delete-event handler can still have its
// say; quit destroys the window directly.
void close_window(GtkMenuItem*, gpointer data) {
    if (GtkWindow* window = host_of(data)->window) gtk_window_close(window);
}

// Quit and Close Window both end the program: closing the only window does.
void quit(GtkMenuItem*, gpointer data) {
    if (GtkWindow* window = host_of(data)->window) gtk_widget_destroy(GTK_WIDGET(window));
}

// The property list is read as C varargs: names and values alternate, each string must be
// NUL-terminated, and the final nullptr ends it.
void about(GtkMenuItem*, gpointer data) {
    gtk_show_about_dialog(host_of(data)->window, "program-name", kProductName.data(), "version", kProductVersion.data(),
                          "logo-icon-name", kAppId.data(), "title", "关于 Kinloom", nullptr);
}

void edit(gpointer data, const char* command) {
    if (WebKitWebView* view = host_of(data)->view) webkit_web_view_execute_editing_command(view, command);
}
void undo(GtkMenuItem*, gpointer data) { edit(data, WEBKIT_EDITING_COMMAND_UNDO); }
void redo(GtkMenuItem*, gpointer data) { edit(data, WEBKIT_EDITING_COMMAND_REDO); }
void cut(GtkMenuItem*, gpointer data) { edit(data, WEBKIT_EDITING_COMMAND_CUT); }
void copy(GtkMenuItem*, gpointer data) { edit(data, WEBKIT_EDITING_COMMAND_COPY); }
void paste(GtkMenuItem*, gpointer data) { edit(data, WEBKIT_EDITING_COMMAND_PASTE); }
void select_all(GtkMenuItem*, gpointer data) { edit(data, WEBKIT_EDITING_COMMAND_SELECT_ALL); }

void toggle_fullscreen(GtkMenuItem*, gpointer data) {
    GtkWindow* window = host_of(data)->window;
    if (!window) return;
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    // The state is read from GDK rather than remembered here, so a change made by the window
    // manager is respected. Before the window is realized there is no GdkWindow, and it counts as
    // not fullscreen.
    bool is_fullscreen = gdk && (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN);
    if (is_fullscreen)
        gtk_window_unfullscreen(window);
    else
        gtk_window_fullscreen(window);
}

void minimize(GtkMenuItem*, gpointer data) {
    if (GtkWindow* window = host_of(data)->window) gtk_window_iconify(window);
}

void toggle_maximize(GtkMenuItem*, gpointer data) {
    GtkWindow* window = host_of(data)->window;
    if (!window) return;
    if (gtk_window_is_maximized(window))
        gtk_window_unmaximize(window);
    else
        gtk_window_maximize(window);
}

// Items the document carries out: sent to it as a "kinloom-menu" event, the
// way its own key handling runs them (the accelerators take the keys first).
void to_document(gpointer data, const char* action) {
    WebKitWebView* view = host_of(data)->view;
    if (!view) return;
    // The action goes between single quotes without escaping, so it must contain no quote or
    // backslash. The callers pass fixed words or "page-" and a number.
    const std::string script =
        std::string("document.dispatchEvent(new CustomEvent('kinloom-menu', {detail: '") + action + "'}))";
    // A length of -1 means the script is NUL-terminated. With no callback, the result and any
    // script error are ignored.
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}
void quick_find(GtkMenuItem*, gpointer data) { to_document(data, "quick-find"); }
void new_item(GtkMenuItem*, gpointer data) { to_document(data, "new"); }
void find(GtkMenuItem*, gpointer data) { to_document(data, "find"); }
void lock(GtkMenuItem*, gpointer data) { to_document(data, "lock"); }
void shortcuts(GtkMenuItem*, gpointer data) { to_document(data, "shortcuts"); }

// The document's pages in their order, as it lists them (pages.json, packed
// beside index.html); none when the document is not packed.
std::vector<std::string> page_labels() {
    const std::string path = std::string(kDocumentResourceRoot) + "/pages.json";
    GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // The last argument turns exceptions off: malformed text gives a discarded value, which fails
    // the is_array check below and so yields no labels.
    auto pages = nlohmann::json::parse(data, data + size, nullptr, false);
    // The parsed value holds its own copies, so the bytes can go now, ahead of every return below.
    g_bytes_unref(bytes);
    std::vector<std::string> labels;
    if (!pages.is_array()) return labels;
    for (const auto& page : pages)
        if (page.is_object() && page.contains("label") && page["label"].is_string())
            labels.push_back(page["label"].get<std::string>());
    return labels;
}

// A page item's action: "page-N", as the document's Ctrl+N runs it.
struct PageAction {
    // Borrowed; only the action string belongs to this object.
    Host* host;
    std::string action;
};

void to_page(GtkMenuItem*, gpointer data) {
    auto* page = static_cast<PageAction*>(data);
    to_document(page->host, page->action.c_str());
}

// One row of a menu table. A separator has neither label nor action, and a key of 0 means no
// accelerator.
struct Item {
    const char* label;  // nullptr: a separator
    GCallback action;
    guint key;
    GdkModifierType modifiers;
};

// Appends one titled menu to the bar and returns its top item, through which the caller can reach
// the submenu to add more. The accelerator group has to be attached to the window for the keys to
// work.
GtkWidget* menu(GtkWidget* bar, const char* title, std::initializer_list<Item> items, Host& host,
                GtkAccelGroup* accelerators) {
    GtkWidget* top = gtk_menu_item_new_with_mnemonic(title);
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_set_accel_group(GTK_MENU(submenu), accelerators);
    for (const Item& item : items) {
        GtkWidget* entry = item.label ? gtk_menu_item_new_with_mnemonic(item.label) : gtk_separator_menu_item_new();
        // The signal keeps the address of host, not a copy, so the Host must outlive the menu.
        if (item.action) g_signal_connect(entry, "activate", item.action, &host);
        if (item.key)
            gtk_widget_add_accelerator(entry, "activate", accelerators, item.key, item.modifiers, GTK_ACCEL_VISIBLE);
        gtk_menu_shell_append(GTK_MENU_SHELL(submenu), entry);
    }
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    return top;
}

constexpr auto kNone = GdkModifierType(0);

// The pages first in 显示, Ctrl+1… on the first nine, then a separator.
void add_page_items(GtkMenuShell* shell, Host& host, GtkAccelGroup* accelerators) {
    const auto labels = page_labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        // Made without mnemonics, so an underscore in a page's label is shown as it is.
        GtkWidget* entry = gtk_menu_item_new_with_label(labels[i].c_str());
        // Owned by the signal connection: the lambda below deletes it when the closure goes away
        // with the menu item.
        auto* page = new PageAction{&host, "page-" + std::to_string(i + 1)};
        g_signal_connect_data(
            entry, "activate", G_CALLBACK(to_page), page,
            [](gpointer data, GClosure*) { delete static_cast<PageAction*>(data); }, GConnectFlags(0));
        // Key values for the digits are consecutive, so i = 0 gives Ctrl+1 and i = 8 gives Ctrl+9.
        // The tenth page still gets an item, "page-10", but no key.
        if (i < 9)
            gtk_widget_add_accelerator(entry, "activate", accelerators, GDK_KEY_1 + static_cast<guint>(i),
                                       GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
        // Inserting at i pushes the existing items down. With three pages they take positions 0 to
        // 2, the separator 3, and the fullscreen item moves to 4.
        gtk_menu_shell_insert(shell, entry, static_cast<gint>(i));
    }
    // Without pages there is nothing to divide, so the separator is left out too.
    if (!labels.empty()) gtk_menu_shell_insert(shell, gtk_separator_menu_item_new(), static_cast<gint>(labels.size()));
}
constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

}  // namespace

// The platform's usual menus, in Chinese; the Edit items act on the document's focused
// text field, as the keyboard shortcuts do.
GtkWidget* build_menu_bar(Host& host, GtkAccelGroup* accelerators) {
    GtkWidget* bar = gtk_menu_bar_new();
    menu(bar, "_Kinloom",
         {{"关于 Kinloom(_A)", G_CALLBACK(about), 0, kNone},
          {nullptr, nullptr, 0, kNone},
          {"退出 Kinloom(_Q)", G_CALLBACK(quit), GDK_KEY_q, kCtrl}},
         host, accelerators);
    menu(bar, "文件(_F)",
         {{"新建(_N)", G_CALLBACK(new_item), GDK_KEY_n, kCtrl},
          {"锁定(_L)", G_CALLBACK(lock), GDK_KEY_l, kCtrl},
          {nullptr, nullptr, 0, kNone},
          {"关闭窗口(_C)", G_CALLBACK(close_window), GDK_KEY_w, kCtrl}},
         host, accelerators);
    menu(bar, "编辑(_E)",
         {{"撤销(_U)", G_CALLBACK(undo), GDK_KEY_z, kCtrl},
          {"重做(_R)", G_CALLBACK(redo), GDK_KEY_z, kCtrlShift},
          {nullptr, nullptr, 0, kNone},
          {"剪切(_T)", G_CALLBACK(cut), GDK_KEY_x, kCtrl},
          {"复制(_C)", G_CALLBACK(copy), GDK_KEY_c, kCtrl},
          {"粘贴(_P)", G_CALLBACK(paste), GDK_KEY_v, kCtrl},
          {"全选(_A)", G_CALLBACK(select_all), GDK_KEY_a, kCtrl},
          {nullptr, nullptr, 0, kNone},
          {"查找(_F)", G_CALLBACK(find), GDK_KEY_f, kCtrl},
          {"快速查找(_K)", G_CALLBACK(quick_find), GDK_KEY_k, kCtrl}},
         host, accelerators);
    // The top item is kept because the page items are inserted into its submenu, which must
    // already exist.
    GtkWidget* view =
        menu(bar, "显示(_V)", {{"全屏(_F)", G_CALLBACK(toggle_fullscreen), GDK_KEY_F11, kNone}}, host, accelerators);
    add_page_items(GTK_MENU_SHELL(gtk_menu_item_get_submenu(GTK_MENU_ITEM(view))), host, accelerators);
    // Closing the window is offered here again without a key, since Ctrl+W is already bound to the
    // item in 文件.
    menu(bar, "窗口(_W)",
         {{"最小化(_N)", G_CALLBACK(minimize), GDK_KEY_m, kCtrl},
          {"最大化(_M)", G_CALLBACK(toggle_maximize), 0, kNone},
          {nullptr, nullptr, 0, kNone},
          {"关闭窗口(_C)", G_CALLBACK(close_window), 0, kNone}},
         host, accelerators);
    menu(bar, "帮助(_H)",
         {{"键盘快捷键", G_CALLBACK(shortcuts), GDK_KEY_slash, kCtrl},
          {"关于 Kinloom(_A)", G_CALLBACK(about), 0, kNone}},
         host, accelerators);
    return bar;
}

}  // namespace kinloom::host
