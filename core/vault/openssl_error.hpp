#pragma once

#include <string>

namespace kinloom::vault {

// The oldest queued OpenSSL error as text (the queue is then cleared), or
// `fallback` when the library queued none.
std::string openssl_error(const char* fallback);

}  // namespace kinloom::vault
