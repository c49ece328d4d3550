#include <string>

#include "host.hpp"
#include "json_writer.hpp"

namespace kinloom::host {

void show_failure(WebKitWebView* view, const std::string& text) {
    if (view == nullptr) return;
    // The document listens for this event and shows its text in the banner.
    std::string script = "window.dispatchEvent(new CustomEvent('kinloom:failure', {detail: ";
    json_out::append_string(script, text);
    script += "}));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void report_saved(WebKitWebView* view, const std::string& file_name) {
    if (view == nullptr) return;
    // The document names the file in its notice: the one written, "(1)" and all.
    std::string script = "window.dispatchEvent(new CustomEvent('kinloom:saved', {detail: ";
    json_out::append_string(script, file_name);
    script += "}));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void report_save_failure(WebKitWebView* view, const std::string& reason) {
    show_failure(view, "无法保存到下载文件夹: " + reason);
}

}  // namespace kinloom::host
