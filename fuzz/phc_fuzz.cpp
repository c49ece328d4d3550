// The verifier parser and verify_password. Input: the verifier text, then
// optionally a line break and the password. Verifiers within the vault's
// bounds that would ask Argon2 for more than a few MiB-passes are parsed but
// not verified, or a run would spend its time hashing; those beyond the
// bounds are verified, and must be refused at once.
#include <argon2.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "vault/crypto.hpp"
#include "vault/phc.hpp"

namespace {

constexpr std::uint64_t kMaxMemoryKiB = 4096;
constexpr std::uint64_t kMaxPasses = 4;
constexpr std::uint64_t kMaxWorkKiB = 4096;  // memory × passes

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "phc fuzz: %s\n", what);
    std::abort();
}

// The value as Argon2 would get it, or nullopt when it is no plain 32-bit
// decimal (the verifier then refuses it before any hashing).
std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The vault's bounds: beyond them a verifier is refused before any hashing.
constexpr std::uint64_t kBoundMemoryKiB = 1024 * 1024;
constexpr std::uint64_t kBoundPasses = 64;
constexpr std::uint64_t kBoundLanes = 16;

bool beyond_bounds(const kinloom::vault::phc::PhcString& phc) {
    const auto m = phc.param("m").and_then(decimal);
    const auto t = phc.param("t").and_then(decimal);
    const auto p = phc.param("p").and_then(decimal);
    return (m && *m > kBoundMemoryKiB) || (t && *t > kBoundPasses) || (p && *p > kBoundLanes);
}

// Within the bounds but more than a fuzz run can spend on one input.
bool too_costly(const kinloom::vault::phc::PhcString& phc) {
    if (beyond_bounds(phc)) return false;
    const std::uint64_t m = phc.param("m").and_then(decimal).value_or(0);
    const std::uint64_t t = phc.param("t").and_then(decimal).value_or(0);
    return m > kMaxMemoryKiB || t > kMaxPasses || m * t > kMaxWorkKiB;
}

std::optional<argon2_type> argon2_type_of(std::string_view algorithm) {
    if (algorithm == "argon2d") return Argon2_d;
    if (algorithm == "argon2i") return Argon2_i;
    if (algorithm == "argon2id") return Argon2_id;
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_break = input.find('\n');
    const std::string_view verifier = input.substr(0, line_break);
    const std::string_view password =
        line_break == std::string_view::npos ? std::string_view{} : input.substr(line_break + 1);

    const auto parsed = kinloom::vault::phc::parse(verifier);
    if (parsed) {
        check(!parsed->algorithm.empty(), "parsed without an algorithm");
        if (too_costly(*parsed)) return -1;  // not added to the corpus
    } else {
        check(!parsed.error().empty(), "parse error without description");
    }

    const auto verdict = kinloom::crypto::verify_password(password, verifier);
    // A verifier that cannot be used, a hostile one among them, is a damaged
    // vault row: never true or false, never another error.
    if (!parsed) check(!verdict, "a text that does not parse gave a verdict");
    if (parsed && beyond_bounds(*parsed)) check(!verdict, "a verifier beyond the bounds was run");
    if (!verdict) {
        check(verdict.error().kind() == kinloom::AppError::Kind::MasterKeyDamaged, "error kind");
        check(verdict.error().message() == "主密码记录已损坏", "error text");
    } else {
        check(parsed->salt && parsed->hash, "a verdict without salt and hash");
    }

    // libargon2 reads its own canonical form; wherever it reaches a verdict,
    // ours must agree. Without a version field it assumes 16 where we assume
    // 19, so those strings are left out.
    if (verdict && parsed->version && verifier.find('\0') == std::string_view::npos) {
        const auto type = argon2_type_of(parsed->algorithm);
        if (!type) return 0;
        const std::string encoded(verifier);
        const int rc = argon2_verify(encoded.c_str(), password.data(), password.size(), *type);
        if (rc == ARGON2_OK) check(*verdict, "libargon2 accepts a password we refuse");
        if (rc == ARGON2_VERIFY_MISMATCH) check(!*verdict, "libargon2 refuses a password we accept");
    }
    return 0;
}
