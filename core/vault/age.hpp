#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

// The age v1 file format with one passphrase (scrypt) recipient, so that the
// standard `age -d` opens what we write and we open what `age -p` writes,
// ASCII-armored (`age -a`) or not.
// Streams between file descriptors in 64 KiB chunks: memory stays flat
// whatever the size of the file.
namespace kinloom::vault::age {

inline constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

// The scrypt work factor (log2 N, r = 8, p = 1) of the files we write.
// Opening a backup should cost about what unlocking the vault costs (two
// Argon2id evaluations, 19 MiB, t = 2): the same password-guessing price for
// the same notebook. Measured side by side on the reference machine
// (bench/unlock_bench), scrypt through OpenSSL at 2^15 (32 MiB) takes
// 1.2-1.5x of one unlock and 2^14 0.6-0.7x; 2^15 is the nearer. age's own
// default (2^18, some seconds here) would make every preview and restore
// wait several times longer than the unlock that guards the same data.
inline constexpr int kWorkFactor = 15;

// The largest work factor we accept when reading or writing: 2^20 (1 GiB
// with r = 8, a few seconds), above the age tool's 18. A file asking for
// more would cost the machine before its passphrase is even checked.
inline constexpr int kMaxWorkFactor = 20;

enum class Fault {
    Passphrase,  // the passphrase does not open the file key
    Format,      // not an age file, or damaged
    TooCostly,   // a work factor above kMaxWorkFactor
    Recipient,   // a sound age file, for recipients other than a passphrase (X25519, SSH keys)
    Io,          // reading or writing failed
    Crypto,      // the library failed
};

struct Failure {
    Fault fault;
    std::string description;
};

using Outcome = std::expected<void, Failure>;

// Encrypts everything `in` yields into `out`.
Outcome encrypt(int in, int out, std::string_view passphrase, int work_factor = kWorkFactor);

// Decrypts `in` into `out`. Each chunk is written only once its tag checks,
// but a failure part way leaves the chunks before it in `out`: the caller
// discards the output on failure.
Outcome decrypt(int in, int out, std::string_view passphrase);

}  // namespace kinloom::vault::age
