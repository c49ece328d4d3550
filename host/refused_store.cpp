/*
 * Answers commands while the store is refused, a state marked by a non-empty host.refusal. The
 * document can ask for the reason and file name, or have the file set aside and a new store opened
 * at the same path; other commands are refused.
 */
#include <filesystem>
#include <string>

#include "backup_files.hpp"
#include "host.hpp"
#include "json_writer.hpp"
#include "store_aside.hpp"

namespace kinloom::host {

namespace {

Reply refuse(std::string_view text) { return {false, json_out::quote(text), "refused"}; }

// The store set aside and a new one opened in its place; the old file's new
// name, or why not (the old file is back where it was).
std::expected<std::string, std::string> start_new_store(Host& host) {
    auto aside = set_store_aside(host.refused_store);
    if (!aside) return std::unexpected("无法将数据文件改名另存: " + aside.error());
    auto db = Database::open(host.refused_store);
    if (!db) {
        // Undo the rename before reporting, so the refused file is again at the path that
        // host.refused_store names.
        put_store_back(host.refused_store, *aside);
        return std::unexpected("无法新建笔记本: " + db.error().message());
    }
    host.state = std::make_unique<AppState>(std::move(*db));
    host.state->host = &document_files();
    return *aside;
}

Reply set_aside(Host& host) {
    auto aside = start_new_store(host);
    if (!aside) return refuse(aside.error());
    // Cleared only on success: after a failed attempt the refusal stands, and the document can ask
    // again.
    host.refusal.clear();
    const std::string name = std::filesystem::path(*aside).filename().string();
    return {true, "{\"setAside\":" + json_out::quote(name) + "}"};
}

}  // namespace

Reply answer_refused_store(Host& host, std::string_view name, std::string_view) {
    if (host.refusal.empty()) return refuse("invoke refused: the store is not open");
    if (name == "get_store_refusal") {
        const std::string file = std::filesystem::path(host.refused_store).filename().string();
        // Only the last path component is sent, not the directory.
        return {true, "{\"reason\":" + json_out::quote(host.refusal) + ",\"file\":" + json_out::quote(file) + "}"};
    }
    if (name == "set_store_aside") return set_aside(host);
    return refuse("invoke refused: the store is not open");
}

}  // namespace kinloom::host
