#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// How a request on the document's scheme maps to a packed file. No GTK here,
// so the rules are testable on their own.
namespace kinloom::host {

// The packed path answering `request_path` (already percent-decoded), trying
// the path, path + ".html", path + "/index.html" and finally "/index.html".
// `exists` tells whether a packed file has the given path. Empty only when
// not even "/index.html" is packed.
std::optional<std::string> resolve_packed_path(std::string_view request_path,
                                               const std::function<bool(const std::string&)>& exists);

// The Content-Type for a packed file, chosen by its extension.
std::string_view content_type_for(std::string_view path);

// The Content-Security-Policy header value sent with every HTML file and
// with the worker script.
std::string_view content_security_policy();

// Whether the packed file is the document's one worker script
// (/assets/worker-*.js): a worker runs under the policy its own script
// arrives with, not the page's, so it gets the header too.
bool is_worker_script(std::string_view packed_path);

// Whether the policy header goes with this packed file: HTML and the worker.
bool carries_content_policy(std::string_view packed_path);

// Where the document posts its commands: kInvokePath + the command's name,
// percent-encoded. No packed file's path starts with it.
inline constexpr std::string_view kInvokePath = "/.invoke/";

// The command named by a request path (still percent-encoded) under
// kInvokePath, as bytes; empty when the path is not a command's or its
// encoding is broken.
std::optional<std::string> invoked_command(std::string_view escaped_path);

}  // namespace kinloom::host
