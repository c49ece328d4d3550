#include "bridge.hpp"

#include <string>
#include <string_view>

#include "app_config.hpp"
#include "backup_files.hpp"
#include "commands/unlock_notice.hpp"
#include "host.hpp"
#include "json_writer.hpp"
#include "links.hpp"
#include "serving.hpp"

namespace kinloom::host {

namespace {

// The reply's body: "1" followed by the value's JSON, or "0" followed by the
// error as {"message", "kind"}.
void answer(WebKitURISchemeRequest* request, const Reply& reply) {
    auto* payload = new std::string(reply.ok ? "1" + reply.json : "0" + error_object(reply));
    GBytes* bytes = g_bytes_new_with_free_func(
        payload->data(), payload->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, payload);
    const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    g_object_unref(stream);
    webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// One accepted request on its way through the worker and back, or the
// store's opening (`open` set), the worker's first task.
struct Job {
    Host* host;
    void (*open)(Host&);
    std::string name;
    std::string args;
    WebKitURISchemeRequest* request;  // held; answered on the main thread only
    Reply outcome;
    bool locked = false;  // the vault, once the command is done
};

// The notification after an unlock: made on the worker, which alone touches
// the store, and sent on the main thread.
struct NoticeJob {
    Host* host;
    commands::UnlockNotice notice;
};

gboolean send_notice(gpointer data) {
    auto* job = static_cast<NoticeJob*>(data);
    send_unlock_notification(*job->host, job->notice.title, job->notice.body);
    delete job;
    return G_SOURCE_REMOVE;
}

// The only thread that runs commands: one at a time, in the order they came,
// so the store sees what it saw when the main thread ran them, while the
// window keeps drawing and handling events during a long wipe or unlock.
GThreadPool* worker = nullptr;

gboolean deliver(gpointer data) {
    auto* job = static_cast<Job*>(data);
    if (job->locked) withdraw_unlock_notification(*job->host);
    answer(job->request, job->outcome);
    g_object_unref(job->request);
    delete job;
    return G_SOURCE_REMOVE;
}

void run_job(gpointer data, gpointer) {
    auto* job = static_cast<Job*>(data);
    if (job->open) {
        job->open(*job->host);
        delete job;
        return;
    }
    // Read here, after the opening task: the worker alone sets and uses it
    // until the loop ends.
    AppState* state = job->host->state.get();
    if (state == nullptr) {
        job->outcome = {false, json_out::quote("invoke refused: the store is not open"), "refused"};
    } else {
        job->outcome = invoke_from_document(*state, job->name, std::string_view(job->args));
        job->locked = !state->is_unlocked();
    }
    Host* host = job->host;
    const bool unlocked_now = job->name == "unlock" && job->outcome.ok;
    // The reply is the web view's, so it goes back on the main thread.
    g_main_context_invoke(nullptr, deliver, job);
    // After the reply, so the unlock is not kept waiting for it; a failure
    // to make the notice stays silent, it is a nicety.
    if (unlocked_now && state != nullptr) {
        auto notice = commands::unlock_notice(*state, std::nullopt);
        if (notice && *notice) g_main_context_invoke(nullptr, send_notice, new NoticeJob{host, std::move(**notice)});
    }
}

// The whole body of a request, as bytes; false when it cannot be read.
bool body_of(WebKitURISchemeRequest* request, std::string& out) {
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (body == nullptr) return true;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        gssize n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, nullptr);
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    g_object_unref(body);
    return ok;
}

Host* bridged = nullptr;

std::string load_wrapper() {
    std::string path = std::string(kHostResourceRoot) + "/invoke.js";
    GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) fail_startup("运行应用时出错", "the invoke wrapper is not packed");
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string source(data, size);
    g_bytes_unref(bytes);
    return source;
}

}  // namespace

void install_bridge(WebKitUserContentManager* manager, Host& host) {
    worker = g_thread_pool_new(run_job, nullptr, 1, FALSE, nullptr);
    bridged = &host;

    // Before the document's own scripts, top frame only, our origin only.
    std::string allow = std::string(kOrigin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    std::string source = load_wrapper();
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace kinloom::host

namespace kinloom::host {

void open_store_on_worker(Host& host, void (*open)(Host&)) {
    g_thread_pool_push(worker, new Job{&host, open, {}, {}, nullptr, {}, false}, nullptr);
}

// One request: checked here on the main thread, queued for the worker, and
// answered back here when the core is done; the fetch resolves then.
bool take_invoke_request(WebKitURISchemeRequest* request, std::string_view escaped_path) {
    auto name = invoked_command(escaped_path);
    if (!name) return false;
    // Only our document in the main frame may ask. The navigation policy
    // keeps every frame on our origin, so the main frame's address decides.
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* page = view && bridged && view == bridged->view ? webkit_web_view_get_uri(view) : nullptr;
    if (page == nullptr || !is_document_uri(page)) {
        answer(request, {false, json_out::quote("invoke refused: the sender is not the packed document"), "refused"});
        return true;
    }
    std::string args;
    if (g_strcmp0(webkit_uri_scheme_request_get_http_method(request), "POST") != 0 || !body_of(request, args)) {
        answer(request, {false, json_out::quote("invoke refused: malformed request"), "refused"});
        return true;
    }
    auto* job =
        new Job{bridged, nullptr, std::move(*name), std::move(args), WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                {},      false};
    g_thread_pool_push(worker, job, nullptr);
    return true;
}

void stop_bridge() {
    if (!worker) return;
    // The command running now finishes (a wipe is all or nothing either way);
    // queued ones were never answered and are dropped.
    g_thread_pool_free(worker, TRUE, TRUE);
    worker = nullptr;
}

}  // namespace kinloom::host
