#include "crypto.hpp"

#include <array>
#include <charconv>
#include <optional>
#include <vector>

#include "../utf8.hpp"
#include "aes_gcm.hpp"
#include "argon2_kdf.hpp"
#include "base64.hpp"
#include "phc.hpp"
#include "random.hpp"

namespace kinloom::crypto {

namespace {

// Above kMinSaltSize, so the verifiers written here pass the salt check in verify_password.
constexpr std::size_t kVerifierSaltSize = 16;

// The returned std::unexpected carries no value type, so functions with different Result types can
// all return it directly.
std::unexpected<AppError> fail(std::string_view prefix, std::string_view description) {
    return std::unexpected(AppError::crypto(std::string(prefix) + ": " + std::string(description)));
}

std::unexpected<AppError> fail(std::string_view message) {
    return std::unexpected(AppError::crypto(std::string(message)));
}

// The whole text must be digits: from_chars takes no leading space or sign for an unsigned type,
// the end check refuses "19456k", and 4294967296 fails as out of range.
std::expected<std::uint32_t, std::string> decimal(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::unexpected("not a 32-bit decimal");
    return value;
}

// Far above the vault's own parameters (19 MiB, 2 passes, 1 lane), far
// below what would keep unlock busy for minutes or take the machine's memory.
constexpr std::uint32_t kMaxMemoryKiB = 1024 * 1024;
constexpr std::uint32_t kMaxPasses = 64;
constexpr std::uint32_t kMaxLanes = 16;
// The work of an evaluation grows with memory times passes: up to ten times
// the vault's own, so a verifier from elsewhere (a restored backup) can slow
// an unlock to a few seconds at most, never to a minute.
constexpr std::uint64_t kMaxWork =
    10 * std::uint64_t{vault::argon2::kVaultParams.m_cost} * vault::argon2::kVaultParams.t_cost;
// Argon2's own lower limits.
constexpr std::size_t kMinSaltSize = 8;
constexpr std::size_t kMinHashSize = 4;

// What a parsed verifier asks for, or nullopt when it asks for something
// that is not an Argon2 evaluation we can run within the bounds above.
std::optional<vault::argon2::Params> argon2_params(const vault::phc::PhcString& phc) {
    using vault::argon2::Variant;
    vault::argon2::Params params{};
    if (phc.algorithm == "argon2d") {
        params.variant = Variant::d;
    } else if (phc.algorithm == "argon2i") {
        params.variant = Variant::i;
    } else if (phc.algorithm == "argon2id") {
        params.variant = Variant::id;
    } else {
        return std::nullopt;
    }
    params.version = phc.version.value_or(0x13);
    if (params.version != 0x10 && params.version != 0x13) return std::nullopt;

    // m, t and p must all be written; a secret key or associated data would
    // need inputs the vault does not have.
    std::uint32_t* targets[] = {&params.m_cost, &params.t_cost, &params.lanes};
    constexpr std::string_view names[] = {"m", "t", "p"};
    for (const auto& [name, value] : phc.params) {
        std::size_t k = 0;
        while (k < 3 && names[k] != name) ++k;
        if (k == 3) return std::nullopt;
        auto number = decimal(value);
        if (!number) return std::nullopt;
        *targets[k] = *number;
    }
    for (std::string_view name : names)
        if (!phc.param(name)) return std::nullopt;
    if (params.t_cost < 1 || params.t_cost > kMaxPasses) return std::nullopt;
    if (params.lanes < 1 || params.lanes > kMaxLanes) return std::nullopt;
    if (params.m_cost < 8 * params.lanes || params.m_cost > kMaxMemoryKiB) return std::nullopt;
    if (std::uint64_t{params.m_cost} * params.t_cost > kMaxWork) return std::nullopt;
    return params;
}

}  // namespace

// Draws a new salt on each call, so hashing the same password again gives a different verifier.
// The parameters and salt are written into the string beside the hash, which lets verify_password
// repeat the computation from the string alone.
Result<std::string> create_password_hash(std::string_view password) {
    constexpr std::string_view kPrefix = "密码哈希失败";
    std::array<std::uint8_t, kVerifierSaltSize> salt;
    if (auto ok = vault::fill_random(salt); !ok) return fail(kPrefix, ok.error());
    vault::SecretBytes<vault::argon2::kVaultOutputLength> hash;
    if (auto ok = vault::argon2::hash_raw(vault::argon2::kVaultParams, password, salt, hash.span()); !ok)
        return fail(kPrefix, ok.error());
    const auto& p = vault::argon2::kVaultParams;
    return vault::phc::write_argon2("argon2id", p.version, p.m_cost, p.t_cost, p.lanes, salt, hash.span());
}

namespace {

// What a usable verifier asks for: an evaluation within the bounds above.
struct Check {
    vault::argon2::Params params;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> expected;
};

std::optional<Check> check_of(std::string_view verifier) {
    auto phc = vault::phc::parse(verifier);
    if (!phc || !phc->salt || !phc->hash) return std::nullopt;
    const auto params = argon2_params(*phc);
    if (!params) return std::nullopt;
    auto salt = vault::base64::decode_unpadded(*phc->salt);
    if (!salt || salt->size() < kMinSaltSize) return std::nullopt;
    if (phc->hash->size() < kMinHashSize) return std::nullopt;
    return Check{*params, std::move(*salt), std::move(*phc->hash)};
}

}  // namespace

bool verifier_is_usable(std::string_view verifier) { return check_of(verifier).has_value(); }

Result<bool> verify_password(std::string_view password, std::string_view verifier) {
    // A verifier no password could ever match is a damaged vault row, never
    // a wrong password: the user must learn that typing again cannot help.
    auto check = check_of(verifier);
    if (!check) return std::unexpected(AppError::master_key_damaged());
    const std::vector<std::uint8_t>& expected = check->expected;

    std::vector<std::uint8_t> computed(expected.size());
    vault::WipeOnExit wipe(computed.data(), computed.size());
    // Within the bounds only the machine can fail (memory, threads).
    if (auto ok = vault::argon2::hash_raw(check->params, password, check->salt, computed); !ok)
        return fail("密码验证失败", ok.error());
    return CRYPTO_memcmp(computed.data(), expected.data(), expected.size()) == 0;
}

// Unlike a verifier, the result records no parameters. Changing kVaultParams would therefore yield
// another key for the same password and salt, and data keys wrapped before the change would no
// longer open.
Result<Key> derive_wrapping_key(std::string_view password, std::span<const std::uint8_t> salt) {
    Key key;
    if (auto ok = vault::argon2::hash_raw(vault::argon2::kVaultParams, password, salt, key.span()); !ok)
        return fail("密钥派生失败", ok.error());
    return key;
}

// Seals the Base64 text of the data key, not its raw bytes: 32 bytes become 44 characters. The
// result is Base64 again, over the nonce followed by the sealed bytes, and decrypt_data_key undoes
// these layers in reverse.
Result<std::string> encrypt_data_key(std::span<const std::uint8_t, 32> data_key,
                                     std::span<const std::uint8_t> wrapping_key) {
    namespace gcm = vault::aes_gcm;
    std::string plaintext = vault::base64::encode_padded(data_key);
    vault::WipeOnExit wipe(plaintext.data(), plaintext.size());

    // GCM loses its protection if a nonce repeats under one key, so each call draws a new one,
    // even for the same data key.
    std::array<std::uint8_t, gcm::kNonceSize> nonce;
    if (auto ok = vault::fill_random(nonce); !ok) return fail("加密失败", ok.error());
    auto sealed =
        gcm::seal(wrapping_key, nonce, {reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size()});
    if (!sealed)
        return fail(sealed.error().stage == gcm::Stage::Key ? "创建加密器失败" : "加密失败",
                    sealed.error().description);

    // The nonce is not secret but is needed to open the data, so it travels in front, where the
    // reader splits it off by its fixed size.
    std::vector<std::uint8_t> wrapped(nonce.begin(), nonce.end());
    wrapped.insert(wrapped.end(), sealed->begin(), sealed->end());
    return vault::base64::encode_padded(wrapped);
}

Result<Key> decrypt_data_key(std::string_view encrypted_data_key, std::span<const std::uint8_t> wrapping_key) {
    namespace gcm = vault::aes_gcm;
    auto wrapped = vault::base64::decode_padded(encrypted_data_key);
    if (!wrapped) return fail("Base64 解码失败", wrapped.error());
    // Has to precede the split below: taking the first kNonceSize bytes of a shorter span is
    // undefined behaviour.
    if (wrapped->size() < gcm::kNonceSize) return fail("加密数据格式错误");

    const std::span<const std::uint8_t> bytes = *wrapped;
    auto plain = gcm::open(wrapping_key, bytes.first<gcm::kNonceSize>(), bytes.subspan(gcm::kNonceSize));
    if (!plain)
        return fail(plain.error().stage == gcm::Stage::Key ? "创建解密器失败" : "解密失败", plain.error().description);
    vault::WipeOnExit wipe_plain(plain->data(), plain->size());

    // Base64 decoding would refuse such bytes too; checking first gives them an error of their
    // own.
    if (auto bad = utf8_error_offset(*plain); bad != std::string_view::npos)
        return fail("UTF-8 解码失败", "invalid UTF-8 sequence at byte " + std::to_string(bad));
    auto decoded = vault::base64::decode_padded({reinterpret_cast<const char*>(plain->data()), plain->size()});
    if (!decoded) return fail("数据密钥解码失败", decoded.error());
    vault::WipeOnExit wipe_decoded(decoded->data(), decoded->size());
    // Guards the copy below, which would run past the key if there were more bytes. The text
    // length cannot stand in for this check, since 33 bytes also encode to 44 characters.
    if (decoded->size() != Key::size()) return fail("数据密钥长度错误");

    Key key;
    std::copy(decoded->begin(), decoded->end(), key.data());
    return key;
}

}  // namespace kinloom::crypto
