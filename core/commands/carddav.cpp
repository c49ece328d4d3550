/*
 * Connects the store to one CardDAV account: it finds address books, keeps the account with its
 * password sealed under the data key, and runs the sync. Discovery works only from the arguments
 * and saves nothing; setting the account stores what a later sync reads back. Storing the account
 * and syncing both need an unlocked vault, because the password can be sealed or opened only with
 * the data key. Each sync that gets as far as the server exchange leaves its outcome in the store,
 * where the account reply picks it up.
 */
#include "carddav.hpp"

#include <array>
#include <mutex>
#include <nlohmann/json.hpp>

#include "../carddav/client.hpp"
#include "../carddav/sync.hpp"
#include "../carddav/url.hpp"
#include "../db/carddav.hpp"
#include "../ids.hpp"
#include "../vault/aes_gcm.hpp"
#include "../vault/base64.hpp"
#include "../vault/random.hpp"
#include "../vault/secret.hpp"

namespace kinloom::commands {

namespace {

using json = nlohmann::ordered_json;
namespace aes_gcm = vault::aes_gcm;

constexpr std::string_view kOnlyHttps = "只支持 https 地址（本机可用 http）";

json_out::Encoded encoded(const json& value) { return {value.dump()}; }

// Text of nothing but whitespace gives an empty string. For " ab " the start is 1 and the last
// kept character is at 2, so 2 - 1 + 1 = 2 characters are taken.
std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n";
    std::size_t start = text.find_first_not_of(space);
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(space) - start + 1);
}

// The password sealed under the data key (nonce ‖ ciphertext ‖ tag, Base64):
// whoever reads the store without the master password cannot use it.
Result<std::string> seal_password(const DataKey& key, const std::string& password) {
    // Fresh for each sealing, since AES-GCM loses its protection when a nonce is used twice with
    // the same key. If no random bytes can be had, nothing is sealed.
    std::array<std::uint8_t, aes_gcm::kNonceSize> nonce{};
    if (auto ok = vault::fill_random(nonce); !ok) return std::unexpected(AppError::crypto(ok.error()));
    auto sealed =
        aes_gcm::seal(key.span(), nonce, {reinterpret_cast<const std::uint8_t*>(password.data()), password.size()});
    if (!sealed) return std::unexpected(AppError::crypto(sealed.error().description));
    // The nonce isn't secret and goes in front, so that opening can cut it off again by its fixed
    // size.
    std::vector<std::uint8_t> bytes(nonce.begin(), nonce.end());
    bytes.insert(bytes.end(), sealed->begin(), sealed->end());
    return vault::base64::encode_padded(bytes);
}

Result<std::string> open_password(const DataKey& key, const std::string& sealed_text) {
    auto bytes = vault::base64::decode_padded(sealed_text);
    // Anything shorter can't hold a nonce and a tag. An empty password seals to exactly this
    // length, so equality is accepted.
    if (!bytes || bytes->size() < aes_gcm::kNonceSize + aes_gcm::kTagSize)
        return std::unexpected(AppError::invalid("通讯录同步的密码无法读取，请重新连接"));
    std::span<const std::uint8_t, aes_gcm::kNonceSize> nonce(bytes->data(), aes_gcm::kNonceSize);
    auto plain = aes_gcm::open(key.span(), nonce, std::span<const std::uint8_t>(*bytes).subspan(aes_gcm::kNonceSize));
    // A wrong key and altered bytes both fail the tag check; the message is the same as for
    // unreadable text, as reconnecting is the answer to each.
    if (!plain) return std::unexpected(AppError::invalid("通讯录同步的密码无法读取，请重新连接"));
    std::string password(plain->begin(), plain->end());
    // The decrypted buffer is wiped once copied, leaving the returned string for the caller to
    // wipe.
    OPENSSL_cleanse(plain->data(), plain->size());
    return password;
}

// One sync at a time, whoever asks (the timer, the button).
std::mutex& sync_running() {
    // A function-local static is created once, on first use, even when several threads arrive
    // together.
    static std::mutex running;
    return running;
}

}  // namespace

Result<json_out::Encoded> carddav_discover(AppState& state, const std::string& url, const std::string& username,
                                           const std::string& password) {
    (void)state;
    const std::string address = trimmed(url);
    // The address is checked before a transport holding the password is created, so a refused
    // address is never contacted.
    if (!carddav::allowed_url(address)) return std::unexpected(AppError::invalid(carddav::cannot_connect(kOnlyHttps)));
    // The user name is trimmed but the password is passed as typed, because spaces may belong to
    // it.
    auto transport = carddav::make_curl_transport({trimmed(username), password});
    carddav::DavClient client(*transport);
    auto books = client.discover(address);
    if (!books) return std::unexpected(AppError::invalid(books.error()));
    json list = json::array();
    for (const auto& b : *books) list.push_back({{"href", b.href}, {"name", b.name}});
    return encoded({{"addressbooks", list}});
}

Status carddav_set_account(AppState& state, const std::string& url, const std::string& username,
                           const std::string& password, const std::string& addressbook) {
    auto key = state.require_unlocked();
    if (!key) return std::unexpected(std::move(key.error()));
    const std::string address = trimmed(url);
    if (!carddav::allowed_url(address)) return std::unexpected(AppError::invalid(std::string(kOnlyHttps)));
    if (trimmed(addressbook).empty()) return std::unexpected(AppError::invalid("请选择一个通讯录"));
    auto sealed = seal_password(*key, password);
    if (!sealed) return std::unexpected(std::move(sealed.error()));
    // The values are positional and must follow the order of the struct's fields. The last three
    // are handed over empty, as a newly set account has no sync history.
    return db::save_carddav_account(state.db, {address, trimmed(username), *sealed, trimmed(addressbook), {}, {}, {}});
}

Result<json_out::Encoded> carddav_get_account(AppState& state) {
    auto account = db::carddav_account(state.db);
    if (!account) return std::unexpected(std::move(account.error()));
    // No account is a normal answer, not an error: the reply is the JSON text null.
    if (!*account) return json_out::Encoded{"null"};
    const db::CardDavAccount& a = **account;
    return encoded({{"url", a.url},
                    {"username", a.username},
                    {"addressbook", a.addressbook},
                    {"last_sync", a.last_sync ? json(*a.last_sync) : json(nullptr)},
                    {"last_error", a.last_error ? json(*a.last_error) : json(nullptr)}});
}

Status carddav_remove_account(AppState& state) { return db::remove_carddav_account(state.db); }

Result<json_out::Encoded> carddav_sync(AppState& state) {
    // Held until the function returns. A second caller is turned away at once instead of waiting
    // and then syncing again.
    std::unique_lock running(sync_running(), std::try_to_lock);
    if (!running) return std::unexpected(AppError::invalid("正在同步，请稍候"));
    auto key = state.require_unlocked();
    if (!key) return std::unexpected(std::move(key.error()));
    auto account = db::carddav_account(state.db);
    if (!account) return std::unexpected(std::move(account.error()));
    if (!*account) return std::unexpected(AppError::invalid("尚未连接通讯录"));
    const db::CardDavAccount& a = **account;
    auto password = open_password(*key, a.sealed_password);
    if (!password) return std::unexpected(std::move(password.error()));
    auto transport = carddav::make_curl_transport({a.username, *password});
    OPENSSL_cleanse(password->data(), password->size());
    carddav::DavClient client(*transport);
    // The stored address book may be a relative href, so it is resolved against the account's URL
    // before use.
    const std::string book = carddav::as_collection(carddav::resolve(a.url, a.addressbook));
    // Another thread runs it in the window: a lock meanwhile stops it at the next step.
    auto counts =
        carddav::sync_address_book(state.db, client, book, a.sync_token, [&state] { return state.is_unlocked(); });
    // The failure is stored without a sync time. Whether storing it works is ignored on purpose,
    // so the caller gets the sync's own error and not a second one.
    if (!counts) {
        (void)db::save_sync_outcome(state.db, std::nullopt, counts.error());
        return std::unexpected(AppError::invalid(counts.error()));
    }
    // Success is stored with the current time and no error. If that can't be written the command
    // fails, so a reply with counts also means the outcome was recorded.
    if (auto ok = db::save_sync_outcome(state.db, now_timestamp(), std::nullopt); !ok)
        return std::unexpected(std::move(ok.error()));
    const carddav::SyncCounts& c = *counts;
    return encoded({{"created_local", c.created_local},
                    {"created_remote", c.created_remote},
                    {"updated_local", c.updated_local},
                    {"updated_remote", c.updated_remote},
                    {"deleted_local", c.deleted_local},
                    {"deleted_remote", c.deleted_remote},
                    {"conflicts", c.conflicts}});
}

}  // namespace kinloom::commands
