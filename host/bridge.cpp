#include "bridge.hpp"

#include <string>
#include <string_view>

#include "app_config.hpp"
#include "backup_files.hpp"
#include "commands/unlock_notice.hpp"
#include "host.hpp"
#include "json_writer.hpp"
#include "links.hpp"

namespace kinloom::host {

namespace {

constexpr const char* kChannel = "kinloom";

std::string text_of(JSCValue* value) {
    // As bytes, so a name with an embedded NUL reaches the table whole.
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

void send(JSCContext* context, WebKitScriptMessageReply* reply, bool ok, const std::string& json) {
    std::string payload = (ok ? "1" : "0") + json;
    JSCValue* value = jsc_value_new_string(context, payload.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

void send(JSCValue* message, WebKitScriptMessageReply* reply, bool ok, const std::string& json) {
    send(jsc_value_get_context(message), reply, ok, json);
}

// One accepted request on its way through the worker and back, or the
// store's opening (`open` set), the worker's first task.
struct Job {
    Host* host;
    void (*open)(Host&);
    std::string name;
    std::string args;
    JSCContext* context;              // held; used on the main thread only
    WebKitScriptMessageReply* reply;  // held; answered on the main thread only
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
    send(job->context, job->reply, job->outcome.ok, job->outcome.json);
    webkit_script_message_reply_unref(job->reply);
    g_object_unref(job->context);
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
        job->outcome = {false, json_out::quote("invoke refused: the store is not open")};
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

// The property `key` of `message` when it is a string.
bool string_property(JSCValue* message, const char* key, std::string& out) {
    JSCValue* value = jsc_value_object_get_property(message, key);
    bool ok = value && jsc_value_is_string(value);
    if (ok) out = text_of(value);
    if (value) g_object_unref(value);
    return ok;
}

// One request: checked here on the main thread, queued for the worker, and
// answered back here when the core is done; the promise resolves then.
gboolean on_invoke(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* host = static_cast<Host*>(data);
    // The channel is visible to every frame of the view; only our document in
    // the main frame may use it. The navigation policy keeps every frame on
    // our origin, so the main frame's address decides.
    const char* page = host->view ? webkit_web_view_get_uri(host->view) : nullptr;
    if (page == nullptr || !is_document_uri(page)) {
        send(message, reply, false, json_out::quote("invoke refused: the sender is not the packed document"));
        return TRUE;
    }
    std::string name;
    std::string args;
    if (!jsc_value_is_object(message) || !string_property(message, "name", name) ||
        !string_property(message, "args", args)) {
        send(message, reply, false, json_out::quote("invoke refused: malformed request"));
        return TRUE;
    }
    auto* job = new Job{host,
                        nullptr,
                        std::move(name),
                        std::move(args),
                        JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))),
                        webkit_script_message_reply_ref(reply),
                        {},
                        false};
    g_thread_pool_push(worker, job, nullptr);
    return TRUE;
}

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
    g_signal_connect(manager, "script-message-with-reply-received::kinloom", G_CALLBACK(on_invoke), &host);
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel, nullptr);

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
    g_thread_pool_push(worker, new Job{&host, open, {}, {}, nullptr, nullptr, {}, false}, nullptr);
}

void stop_bridge() {
    if (!worker) return;
    // The command running now finishes (a wipe is all or nothing either way);
    // queued ones were never answered and are dropped.
    g_thread_pool_free(worker, TRUE, TRUE);
    worker = nullptr;
}

}  // namespace kinloom::host
