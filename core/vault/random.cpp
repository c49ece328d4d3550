/*
 * Fills a buffer with one RAND_bytes call, whose length is an int, hence the size limit.
 */
#include "random.hpp"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <climits>

#include "openssl_error.hpp"

namespace kinloom::vault {

std::expected<void, std::string> fill_random(std::span<std::uint8_t> out) {
    if (out.size() > static_cast<std::size_t>(INT_MAX)) return std::unexpected("random request too large");
    // An older queued error would otherwise be reported as this call's cause.
    ERR_clear_error();
    if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        return std::unexpected(openssl_error("random source unavailable"));
    return {};
}

}  // namespace kinloom::vault
