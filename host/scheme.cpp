/*
 * Answers requests on the document's URI scheme from GLib resources built into the program. Once
 * register_document_scheme has hooked serve into a web context, a request has its host and port
 * checked, is offered to take_invoke_request, and only then is resolved to a packed file. What
 * matches nothing ends in refuse; the rest gets a response with a status, a content type and, for
 * some files, a policy header. The path and type rules come from serving.hpp, while the code here
 * does the resource lookups and manages the GLib references.
 */
#include <libsoup/soup.h>

#include <string>

#include "app_config.hpp"
#include "host.hpp"
#include "serving.hpp"

namespace kinloom::host {

namespace {

std::string resource_path(const std::string& packed_path) { return std::string(kDocumentResourceRoot) + packed_path; }

// Asks for no size, flags or error, so the boolean alone says whether the entry exists and nothing
// is inflated. serve passes this as the `exists` test of resolve_packed_path.
bool is_packed(const std::string& packed_path) {
    return g_resources_get_info(resource_path(packed_path).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                                nullptr);
}

void refuse(WebKitURISchemeRequest* request, const char* why) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

// Answers every request on the document's scheme from the packed files.
void serve(WebKitURISchemeRequest* request, gpointer) {
    // G_URI_FLAGS_ENCODED leaves escapes in the path, so %2F inside a command name still differs
    // from a real slash when take_invoke_request sees it.
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    // A port of -1 means the URI names none, so an explicit port is turned down even on the right
    // host. A failed parse makes own_host false before any accessor runs.
    const bool own_host = uri && g_strcmp0(g_uri_get_host(uri), kHost.data()) == 0 && g_uri_get_port(uri) == -1;
    // A true result means the request is spoken for: serve must not finish it too, and has only
    // the URI to free.
    if (own_host && take_invoke_request(request, g_uri_get_path(uri))) {
        g_uri_unref(uri);
        return;
    }
    // Unescaping gives null for a broken escape or an encoded NUL, which is refused below. The
    // result is a separate copy, so it outlives the URI.
    gchar* path = uri ? g_uri_unescape_string(g_uri_get_path(uri), nullptr) : nullptr;
    if (uri) g_uri_unref(uri);
    if (!own_host || path == nullptr) {
        g_free(path);
        return refuse(request, "not a packed file");
    }
    auto packed = resolve_packed_path(path, is_packed);
    g_free(path);
    if (!packed) return refuse(request, "the document is not packed");

    // Stored compressed; the lookup hands back the inflated bytes.
    GBytes* bytes = g_resources_lookup_data(resource_path(*packed).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) return refuse(request, "packed file unreadable");
    gsize size = g_bytes_get_size(bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, so ours can go now; the size was read
    // beforehand.
    g_bytes_unref(bytes);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    std::string type(content_type_for(*packed));
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    if (carries_content_policy(*packed))
        soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy().data());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

}  // namespace

void register_document_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kScheme.data(), serve, nullptr, nullptr);
    // A secure context with a real origin: module scripts and 'self' in the
    // policy then work as on https.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme.data());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme.data());
}

}  // namespace kinloom::host
