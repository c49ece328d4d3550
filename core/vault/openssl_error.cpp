/*
 * Turns OpenSSL's per-thread error queue into one line of text, using the numeric form only for
 * codes without a reason string.
 */
#include "openssl_error.hpp"

#include <openssl/err.h>

namespace kinloom::vault {

std::string openssl_error(const char* fallback) {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return fallback;
    const char* reason = ERR_reason_error_string(code);
    if (reason) return reason;
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return buf;
}

}  // namespace kinloom::vault
