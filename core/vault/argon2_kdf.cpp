#include "argon2_kdf.hpp"

#include <argon2.h>
#include <sys/mman.h>

#include <limits>

namespace kinloom::vault::argon2 {

namespace {

// libargon2 maps fresh memory for every evaluation, and faulting in 19 MiB of
// new pages costs about as much as the hashing itself; setup and unlock each
// run two evaluations. So each thread keeps one buffer of the vault's size,
// faulted in once, and lends it to every evaluation that fits. libargon2
// wipes the memory before it hands it back (see the tests), so nothing of a
// password outlives its evaluation.
constexpr std::size_t kKeptBytes = std::size_t{kVaultParams.m_cost} * 1024;

struct KeptMemory {
    std::uint8_t* base = nullptr;
    bool lent = false;

    ~KeptMemory() {
        if (base) munmap(base, kKeptBytes);
    }

    std::uint8_t* take(std::size_t bytes) {
        if (lent || bytes > kKeptBytes) return nullptr;
        if (!base) {
            void* p =
                mmap(nullptr, kKeptBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
            if (p == MAP_FAILED) return nullptr;
            base = static_cast<std::uint8_t*>(p);
        }
        lent = true;
        return base;
    }
};

thread_local KeptMemory kept;

int allocate(std::uint8_t** memory, std::size_t bytes) {
    if (std::uint8_t* p = kept.take(bytes)) {
        *memory = p;
        return ARGON2_OK;
    }
    // Larger parameter sets (a verifier written elsewhere) get memory of their own.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        *memory = nullptr;
        return ARGON2_MEMORY_ALLOCATION_ERROR;
    }
    *memory = static_cast<std::uint8_t*>(p);
    return ARGON2_OK;
}

void release(std::uint8_t* memory, std::size_t bytes) {
    if (memory == kept.base) {
        kept.lent = false;
        return;
    }
    if (memory) munmap(memory, bytes);
}

argon2_type to_type(Variant v) {
    switch (v) {
        case Variant::d: return Argon2_d;
        case Variant::i: return Argon2_i;
        case Variant::id: return Argon2_id;
    }
    return Argon2_id;
}

}  // namespace

std::expected<void, std::string> hash_raw(const Params& params, std::string_view password,
                                          std::span<const std::uint8_t> salt, std::span<std::uint8_t> out) {
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (password.size() > kMax) return std::unexpected(argon2_error_message(ARGON2_PWD_TOO_LONG));
    if (salt.size() > kMax) return std::unexpected(argon2_error_message(ARGON2_SALT_TOO_LONG));
    if (out.size() > kMax) return std::unexpected(argon2_error_message(ARGON2_OUTPUT_TOO_LONG));

    argon2_context ctx{};
    ctx.out = out.data();
    ctx.outlen = static_cast<std::uint32_t>(out.size());
    // libargon2 only writes to the password with ARGON2_FLAG_CLEAR_PASSWORD,
    // which is not set, so the caller's bytes are used in place, uncopied.
    ctx.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    ctx.pwdlen = static_cast<std::uint32_t>(password.size());
    ctx.salt = const_cast<std::uint8_t*>(salt.data());
    ctx.saltlen = static_cast<std::uint32_t>(salt.size());
    ctx.t_cost = params.t_cost;
    ctx.m_cost = params.m_cost;
    ctx.lanes = params.lanes;
    // Lanes are computed one after another on this thread: no threads to
    // start, and the result does not depend on it.
    ctx.threads = 1;
    ctx.version = params.version;
    ctx.allocate_cbk = allocate;
    ctx.free_cbk = release;
    ctx.flags = ARGON2_DEFAULT_FLAGS;

    const int rc = argon2_ctx(&ctx, to_type(params.variant));
    if (rc != ARGON2_OK) return std::unexpected(argon2_error_message(rc));
    return {};
}

std::span<const std::uint8_t> kept_memory_for_testing() {
    if (!kept.base) return {};
    return {kept.base, kKeptBytes};
}

}  // namespace kinloom::vault::argon2
