// Headless runner: drives the real core over standard input, one JSON
// request per line, one reply line each. Not shipped to users.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "app_state.hpp"
#include "bridge.hpp"
#include "json_writer.hpp"

namespace {

// {"err": TEXT, "kind": KIND}
std::string error_line(std::string_view text, std::string_view kind) {
    std::string out = "{\"err\":";
    kinloom::json_out::append_string(out, text);
    out += ",\"kind\":";
    kinloom::json_out::append_string(out, kind);
    out += "}";
    return out;
}

std::string error_line(std::string_view text) { return error_line(text, "invalid_args"); }

std::string answer(kinloom::AppState& state, const std::string& line) {
    using nlohmann::json;
    json request = json::parse(line, nullptr, false);
    if (request.is_discarded()) return error_line("request is not valid JSON");
    if (!request.is_object()) return error_line("request must be a JSON object");
    auto cmd = request.find("cmd");
    if (cmd == request.end() || !cmd->is_string()) return error_line("request needs \"cmd\" as a string");
    static const json kEmptyArgs = json::object();
    const json* args = &kEmptyArgs;
    if (auto it = request.find("args"); it != request.end()) {
        if (!it->is_object()) return error_line("\"args\" must be a JSON object");
        args = &*it;
    }
    kinloom::Reply reply = kinloom::invoke(state, cmd->get_ref<const std::string&>(), *args);
    if (reply.ok) return "{\"ok\":" + reply.json + "}";
    return "{\"err\":" + reply.json + ",\"kind\":" + kinloom::json_out::quote(reply.kind) + "}";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH_TO_DB\n", argv[0]);
        return 2;
    }
    // A file-size limit fails the write with an error reply, as in the window.
    std::signal(SIGXFSZ, SIG_IGN);
    auto db = kinloom::Database::open(argv[1]);
    if (!db) {
        std::fprintf(stderr, "数据库初始化失败: %s\n", db.error().diagnostic().c_str());
        return 101;
    }
    kinloom::AppState state(std::move(*db));

    std::string line;
    while (std::getline(std::cin, line)) {
        std::string out = answer(state, line);
        out.push_back('\n');
        // Flushed per line: a reply that was read is a write that happened.
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}
