/*
 * Erases secrets with OPENSSL_cleanse, which the compiler does not drop as it may a plain memset
 * on dying memory. One type owns its bytes and wipes them itself; the other guards a buffer owned
 * elsewhere.
 */
#pragma once

#include <openssl/crypto.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kinloom::vault {

// Fixed-size key material that is wiped wherever a copy of it dies.
template <std::size_t N>
class SecretBytes {
public:
    static constexpr std::size_t kSize = N;

    SecretBytes() = default;
    explicit SecretBytes(const std::array<std::uint8_t, N>& bytes) : bytes_(bytes) {}
    // Declaring the copies leaves no move: std::move copies too, and the source keeps its bytes
    // until its own destructor.
    SecretBytes(const SecretBytes&) = default;
    SecretBytes& operator=(const SecretBytes&) = default;
    ~SecretBytes() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return N; }
    const std::array<std::uint8_t, N>& bytes() const { return bytes_; }
    std::span<std::uint8_t, N> span() { return bytes_; }
    std::span<const std::uint8_t, N> span() const { return bytes_; }

    friend bool operator==(const SecretBytes&, const SecretBytes&) = default;

private:
    std::array<std::uint8_t, N> bytes_{};
};

// Wipes a buffer (password copy, plaintext) when the scope ends, however it ends.
class WipeOnExit {
public:
    // Borrows the buffer, so it must die before the buffer does and the buffer must not be
    // reallocated meanwhile.
    WipeOnExit(void* data, std::size_t size) : data_(data), size_(size) {}
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;
    ~WipeOnExit() {
        if (data_ && size_) OPENSSL_cleanse(data_, size_);
    }

private:
    void* data_;
    std::size_t size_;
};

}  // namespace kinloom::vault
