/*
 * Saves the downloads that the window's own web view starts and reports how each ended. The
 * context's signal leads to a destination handler on the download, which reserves an empty file
 * and only then connects the two handlers for the outcome. The Host pointer travels through every
 * signal as user data, so it must outlive the context's downloads.
 */
#include <glib/gstdio.h>

#include <cerrno>
#include <string>

#include "download_names.hpp"
#include "host.hpp"

namespace kinloom::host {

std::string download_directory() {
    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // Both strings belong to GLib: they are copied into the result and not freed.
    if (dir == nullptr || *dir == '\0') dir = g_get_home_dir();
    return dir;
}

namespace {

constexpr const char* kFailedKey = "kinloom-failed";

void on_download_failed(WebKitDownload* download, GError* error, gpointer data) {
    auto* host = static_cast<Host*>(data);
    // The mark sits on the download itself, so downloads running side by side do not mix. It is 1
    // because a null value reads as not set.
    g_object_set_data(G_OBJECT(download), kFailedKey, GINT_TO_POINTER(1));
    // Our reserved file holds nothing useful; leave no stray empty file.
    std::string where;
    if (const char* uri = webkit_download_get_destination(download)) {
        if (gchar* path = g_filename_from_uri(uri, nullptr, nullptr)) {
            where = path;
            g_unlink(path);
            g_free(path);
        }
    }
    // A cancel by the user needs no message, but this check comes after the unlink so that the
    // reserved file goes in that case too.
    if (error && g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
    std::string reason = error ? error->message : "unknown error";
    report_save_failure(host->view, where.empty() ? reason : where + ": " + reason);
}

// "finished" follows "failed" too: only a download that did not fail is saved.
void on_download_finished(WebKitDownload* download, gpointer data) {
    auto* host = static_cast<Host*>(data);
    if (g_object_get_data(G_OBJECT(download), kFailedKey) != nullptr) return;
    const char* uri = webkit_download_get_destination(download);
    gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    if (path == nullptr) return;
    // The name comes from the destination, not the suggestion, so a numbered "report (1).pdf" is
    // reported as such.
    gchar* name = g_path_get_basename(path);
    report_saved(host->view, name);
    g_free(name);
    g_free(path);
}

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested, gpointer data) {
    auto* host = static_cast<Host*>(data);
    std::string dir = download_directory();
    if (g_mkdir_with_parents(dir.c_str(), 0777) != 0) {
        // Kept at once, since the cancel below may change errno.
        const int code = errno;
        webkit_download_cancel(download);
        report_save_failure(host->view, dir + ": " + g_strerror(code));
        return TRUE;
    }
    auto reserved = reserve_download_file(dir, suggested ? suggested : "");
    if (!reserved) {
        webkit_download_cancel(download);
        report_save_failure(host->view, reserved.error());
        return TRUE;
    }
    gchar* uri = g_filename_to_uri(reserved->c_str(), nullptr, nullptr);
    // The file is ours (just created empty), so WebKit may write into it.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    // Connected only now: a cancel on the early returns above has already been reported and must
    // not be reported again by on_download_failed.
    g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), host);
    g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), host);
    // TRUE stops further handlers from deciding the destination again.
    return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
    auto* host = static_cast<Host*>(data);
    // Only what our own document starts is saved.
    if (webkit_download_get_web_view(download) != host->view) {
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), host);
}

}  // namespace

void install_downloads(WebKitWebContext* context, Host& host) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), &host);
}

}  // namespace kinloom::host
