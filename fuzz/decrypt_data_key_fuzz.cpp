// decrypt_data_key over stored texts, over plaintexts sealed under the right
// key (a fuzzer cannot forge a GCM tag, so the steps after the tag check are
// only reached this way) and over wrapping keys of any length.
// First byte: 0 the rest is the stored text; 1 the rest is the plaintext to
// seal; 2 the next byte is a key length, then the key, then the stored text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vault/aes_gcm.hpp"
#include "vault/base64.hpp"
#include "vault/crypto.hpp"

namespace {

namespace gcm = kinloom::vault::aes_gcm;
namespace b64 = kinloom::vault::base64;

// The key the seeds are wrapped under: 32 bytes of 0x2a.
constexpr std::array<std::uint8_t, 32> kWrappingKey = [] {
    std::array<std::uint8_t, 32> key{};
    key.fill(0x2a);
    return key;
}();
constexpr std::array<std::uint8_t, gcm::kNonceSize> kNonce{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

constexpr std::string_view kMessages[] = {
    "Base64 解码失败: ", "加密数据格式错误",   "创建解密器失败: ", "解密失败: ",
    "UTF-8 解码失败: ",  "数据密钥解码失败: ", "数据密钥长度错误",
};

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "decrypt_data_key fuzz: %s\n", what);
    std::abort();
}

bool known_message(const std::string& payload) {
    return std::ranges::any_of(
        kMessages, [&](std::string_view m) { return m.ends_with(' ') ? payload.starts_with(m) : payload == m; });
}

using Outcome = kinloom::Result<kinloom::crypto::Key>;

void check_common(const Outcome& outcome) {
    if (outcome) return;
    check(outcome.error().kind() == kinloom::AppError::Kind::Crypto, "error kind");
    check(known_message(outcome.error().payload()), "unknown error message");
}

// The first steps only look at the outer Base64, so their outcome is known.
void check_outer(std::string_view text, const Outcome& outcome) {
    const auto wrapped = b64::decode_padded(text);
    if (!wrapped) {
        check(!outcome && outcome.error().payload().starts_with("Base64 解码失败: "), "outer Base64 refusal");
    } else if (wrapped->size() < gcm::kNonceSize) {
        check(!outcome && outcome.error().payload() == "加密数据格式错误", "short wrap refusal");
    }
}

void stored_text(std::string_view text) {
    const Outcome outcome = kinloom::crypto::decrypt_data_key(text, kWrappingKey);
    check_common(outcome);
    check_outer(text, outcome);
}

void sealed_plaintext(std::span<const std::uint8_t> plaintext) {
    auto sealed = gcm::seal(kWrappingKey, kNonce, plaintext);
    check(sealed.has_value(), "sealing under a 32-byte key");
    std::vector<std::uint8_t> wrapped(kNonce.begin(), kNonce.end());
    wrapped.insert(wrapped.end(), sealed->begin(), sealed->end());
    const Outcome outcome = kinloom::crypto::decrypt_data_key(b64::encode_padded(wrapped), kWrappingKey);
    check_common(outcome);

    // Exactly the padded Base64 of 32 bytes unwraps, to those bytes.
    const auto inner = b64::decode_padded({reinterpret_cast<const char*>(plaintext.data()), plaintext.size()});
    const bool is_key = inner && inner->size() == 32;
    check(outcome.has_value() == is_key, "unwrap succeeds exactly for a wrapped 32-byte key");
    if (outcome) check(std::ranges::equal(outcome->bytes(), *inner), "unwrapped bytes");
    if (!outcome) check(!outcome.error().payload().starts_with("解密失败"), "tag refused under the right key");
}

void any_key(std::span<const std::uint8_t> key, std::string_view text) {
    const Outcome outcome = kinloom::crypto::decrypt_data_key(text, key);
    check_common(outcome);
    check_outer(text, outcome);
    if (outcome) check(key.size() == 32, "unwrapped under a key that is not 32 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return -1;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const auto as_text = [](std::span<const std::uint8_t> s) {
        return std::string_view(reinterpret_cast<const char*>(s.data()), s.size());
    };
    switch (data[0] % 3) {
        case 0: stored_text(as_text(rest)); break;
        case 1: sealed_plaintext(rest); break;
        default: {
            if (rest.empty()) return -1;
            const std::size_t key_size = std::min<std::size_t>(rest[0] % 64, rest.size() - 1);
            any_key(rest.subspan(1, key_size), as_text(rest.subspan(1 + key_size)));
        }
    }
    return 0;
}
