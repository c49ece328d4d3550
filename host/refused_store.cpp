#include <openssl/crypto.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backup_files.hpp"
#include "commands/host_files.hpp"
#include "host.hpp"
#include "json_writer.hpp"
#include "store_aside.hpp"

namespace kinloom::host {

namespace {

Reply refuse(std::string_view text) { return {false, json_out::quote(text), "refused"}; }
Reply fail(const AppError& error) { return {false, json_out::quote(error.message()), error.kind_name()}; }

Reply done(const Status& status) {
    if (!status) return fail(status.error());
    return {true, "null"};
}

// A text argument, or nothing when the arguments hold none.
std::optional<std::string> text_arg(std::string_view args_json, const char* key) {
    auto args = nlohmann::json::parse(args_json, nullptr, false);
    if (!args.is_object()) return std::nullopt;
    auto it = args.find(key);
    if (it == args.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The store set aside and a new one opened in its place; the old file's new
// name, or why not (the old file is back where it was).
std::expected<std::string, std::string> start_new_store(Host& host) {
    auto aside = set_store_aside(host.refused_store);
    if (!aside) return std::unexpected("无法将数据文件改名另存: " + aside.error());
    auto db = Database::open(host.refused_store);
    if (!db) {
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
    host.refusal.clear();
    const std::string name = std::filesystem::path(*aside).filename().string();
    return {true, "{\"setAside\":" + json_out::quote(name) + "}"};
}

// The restore's own command, without the vault's gate: the store was made a
// moment ago for it and has no vault yet. On failure the old file is back.
Reply restore(Host& host, std::string_view args_json) {
    auto passphrase = text_arg(args_json, "passphrase");
    if (!passphrase) {
        document_files().discard_upload();
        return {false, json_out::quote("invalid args: restore_uploaded_backup needs a passphrase"), "invalid_args"};
    }
    auto aside = start_new_store(host);
    if (!aside) {
        document_files().discard_upload();
        OPENSSL_cleanse(passphrase->data(), passphrase->size());
        return refuse(aside.error());
    }
    auto counts = commands::restore_uploaded_backup(*host.state, *passphrase);
    OPENSSL_cleanse(passphrase->data(), passphrase->size());
    if (!counts) {
        host.state.reset();
        put_store_back(host.refused_store, *aside);
        return fail(counts.error());
    }
    host.refusal.clear();
    std::string out;
    append_json(out, *counts);
    return {true, std::move(out)};
}

}  // namespace

Reply answer_refused_store(Host& host, std::string_view name, std::string_view args_json) {
    if (host.refusal.empty()) return refuse("invoke refused: the store is not open");
    HostServices& files = document_files();
    if (name == "get_store_refusal") {
        const std::string file = std::filesystem::path(host.refused_store).filename().string();
        return {true, "{\"reason\":" + json_out::quote(host.refusal) + ",\"file\":" + json_out::quote(file) + "}"};
    }
    if (name == "set_store_aside") return set_aside(host);
    if (name == "restore_uploaded_backup") return restore(host, args_json);
    if (name == "upload_backup_begin") return done(files.begin_upload());
    if (name == "upload_backup_discard") {
        files.discard_upload();
        return {true, "null"};
    }
    if (name == "upload_backup_chunk") {
        auto data = text_arg(args_json, "data");
        if (!data) return {false, json_out::quote("invalid args: upload_backup_chunk needs data"), "invalid_args"};
        return done(files.append_upload(*data));
    }
    return refuse("invoke refused: the store is not open");
}

}  // namespace kinloom::host
