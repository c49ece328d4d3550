/*
 * Encrypts and decrypts age v1 files under a passphrase, streaming from one descriptor to another.
 * Scrypt turns the passphrase into a key that wraps a random file key; HKDF derives from that file
 * key the header's MAC key and, with a random nonce, the payload key. encrypt writes the header,
 * the nonce, then sealed chunks. decrypt takes its input through one Reader, which removes any
 * armor, and goes in a fixed order: parse the header, unwrap the file key, check the MAC, open the
 * chunks. Helpers return a Failure in std::expected, and callers pass it up unchanged, so the
 * first failure ends the run.
 */
#include "age.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "base64.hpp"
#include "openssl_error.hpp"
#include "random.hpp"
#include "secret.hpp"

namespace kinloom::vault::age {

namespace {

constexpr std::string_view kVersionLine = "age-encryption.org/v1";
// Put in front of the salt in scrypt_key. Both directions use it, so changing it would make
// existing files unreadable.
constexpr std::string_view kScryptLabel = "age-encryption.org/v1/scrypt";
constexpr std::size_t kFileKeySize = 16;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kTagSize = 16;
// Length of the random value between header and payload, which salts the payload key. It is not
// the cipher's nonce, which has 12 bytes and comes from chunk_nonce.
constexpr std::size_t kNonceSize = 16;
constexpr std::size_t kMacSize = 32;
// 64 Base64 characters carry 48 bytes. The same width serves stanza bodies and armor, and in both
// a shorter line marks the end.
constexpr std::size_t kColumns = 64;
// A header line longer than this is not ours to read.
constexpr std::size_t kMaxLine = 1024;
// `age -a` wraps the whole file in these, Base64 (padded) in 64 columns.
constexpr std::string_view kArmorBegin = "-----BEGIN AGE ENCRYPTED FILE-----";
constexpr std::string_view kArmorEnd = "-----END AGE ENCRYPTED FILE-----";

using Key = SecretBytes<32>;
using FileKey = SecretBytes<kFileKeySize>;

// Returns std::unexpected rather than a full result, so one helper serves functions with different
// value types.
std::unexpected<Failure> fail(Fault fault, std::string description) {
    return std::unexpected(Failure{fault, std::move(description)});
}

std::unexpected<Failure> format_fault(std::string description) { return fail(Fault::Format, std::move(description)); }

// For use right after a failed OpenSSL call, before another call can change the thread's error
// queue.
std::unexpected<Failure> library_fault(const char* fallback) { return fail(Fault::Crypto, openssl_error(fallback)); }

// --- files -------------------------------------------------------------------

Outcome write_all(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // write may accept only part of the data, as on a pipe, so the loop moves on by what was
        // taken. A signal before any byte went out is simply retried.
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A return of 0 sets no errno, so EIO stands in for it; treating 0 as progress would loop
        // forever.
        if (n <= 0) return fail(Fault::Io, std::strerror(n < 0 ? errno : EIO));
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return {};
}

// Reads from a descriptor through a buffer, so the header can be taken line
// by line and the payload chunk by chunk with one byte of look-ahead. Once
// told the file is armored, it reads the armor's lines and hands on the
// bytes they decode to, a line at a time.
class Reader {
public:
    explicit Reader(int fd) : fd_(fd), buffer_(kChunkSize + kTagSize) {}

    // Up to `size` bytes; fewer only at the end of the file.
    std::expected<std::size_t, Failure> read(std::uint8_t* out, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            // Refilled only when empty, because fill overwrites the buffer. A request can span
            // several fills, so a short count means the end of the input and not just a short
            // read.
            if (begin_ == end_) {
                auto more = fill();
                if (!more) return std::unexpected(std::move(more.error()));
                if (!*more) break;
            }
            std::size_t n = std::min(size - got, end_ - begin_);
            std::memcpy(out + got, buffer_.data() + begin_, n);
            begin_ += n;
            got += n;
        }
        return got;
    }

    // The next line without its "\n"; a line without one is a fault.
    std::expected<std::string, Failure> line() {
        std::string text;
        while (true) {
            std::uint8_t c;
            auto n = read(&c, 1);
            if (!n) return std::unexpected(std::move(n.error()));
            if (*n == 0) return format_fault("the header ends early");
            if (c == '\n') return text;
            // Checked before the character is added, so 1024 characters pass and the 1025th fails.
            // This bounds memory when the input has no line breaks. A "\r" stays in the text, so a
            // binary header with "\r\n" line ends does not parse.
            if (text.size() >= kMaxLine) return format_fault("a header line is too long");
            text.push_back(static_cast<char>(c));
        }
    }

    // Tells whether nothing is left, reading ahead if the buffer is empty. What it reads stays
    // buffered for the next read. On an armored file this can also run the check of the text after
    // the end marker, and so fail with a format fault.
    std::expected<bool, Failure> at_end() {
        if (begin_ != end_) return false;
        auto more = fill();
        if (!more) return std::unexpected(std::move(more.error()));
        return !*more;
    }

    // From here on the bytes read are the armor's text: what is left in the
    // buffer is its start.
    void start_armor() {
        // The first fill took in far more than the begin line, so the rest must move over before
        // the buffer is emptied to hold decoded bytes. Without the copy the first armor lines
        // would be lost.
        armor_.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(end_));
        begin_ = end_ = 0;
        armored_ = true;
    }

private:
    // Replaces the buffer's contents, so it may run only when begin_ equals end_. True means at
    // least one new byte, false the end of the input.
    std::expected<bool, Failure> fill() {
        if (armored_) return fill_from_armor();
        auto n = raw_read(buffer_.data(), buffer_.size());
        if (!n) return std::unexpected(std::move(n.error()));
        begin_ = 0;
        end_ = *n;
        return *n > 0;
    }

    // One successful read call, possibly short; 0 is the end of the input.
    std::expected<std::size_t, Failure> raw_read(std::uint8_t* out, std::size_t size) {
        while (true) {
            ssize_t n = ::read(fd_, out, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(Fault::Io, std::strerror(errno));
            return static_cast<std::size_t>(n);
        }
    }

    // One line of the armor's text, without its line end ("\n" or "\r\n");
    // nullopt at the end of the file.
    std::expected<std::optional<std::string>, Failure> armor_line() {
        std::string text;
        while (true) {
            // A line may straddle two reads: text keeps the part already taken while armor_ is
            // refilled. After the end armor_ is empty, so a further call reads again and gets 0
            // again.
            if (armor_at_ == armor_.size()) {
                armor_.resize(4096);
                auto n = raw_read(armor_.data(), armor_.size());
                if (!n) return std::unexpected(std::move(n.error()));
                armor_.resize(*n);
                armor_at_ = 0;
                if (*n == 0) {
                    // A last line without a line break still counts as a line; only an end with no
                    // characters pending gives nullopt.
                    if (text.empty()) return std::optional<std::string>();
                    return std::optional<std::string>(std::move(text));
                }
            }
            const char c = static_cast<char>(armor_[armor_at_++]);
            if (c == '\n') {
                if (text.ends_with('\r')) text.pop_back();
                return std::optional<std::string>(std::move(text));
            }
            // Leaves room for 64 columns and a "\r", and bounds memory on endless lines. One
            // character beyond that can still get through here; the caller's own width check
            // refuses it for data lines.
            if (text.size() > kColumns + 1) return format_fault("an armor line is too long");
            text.push_back(c);
        }
    }

    // Decodes armor lines into the buffer: full 64-column lines, one shorter
    // last line, then the end marker and nothing but white space.
    std::expected<bool, Failure> fill_from_armor() {
        begin_ = end_ = 0;
        // Stops while a whole line still fits. With full unpadded lines of 48 bytes, a fill ends
        // after 1365 lines at 65520 bytes, since 65520 + 64 exceeds the buffer's 65552. That is
        // less than a sealed chunk, so read joins two fills.
        while (!armor_ended_ && end_ + kColumns < buffer_.size()) {
            auto line = armor_line();
            if (!line) return std::unexpected(std::move(line.error()));
            if (!*line) return format_fault("the armor has no end line");
            if (**line == kArmorEnd) {
                armor_ended_ = true;
                break;
            }
            // Once a short line has been seen, only the end marker may follow. The flag is a
            // member because that short line and the next one can fall into different fills.
            if (short_line_seen_ || (*line)->empty() || (*line)->size() > kColumns)
                return format_fault("a bad armor line");
            short_line_seen_ = (*line)->size() < kColumns;
            auto bytes = base64::decode_padded(**line);
            if (!bytes) return format_fault("an armor line is not valid Base64");
            std::memcpy(buffer_.data() + end_, bytes->data(), bytes->size());
            end_ += bytes->size();
        }
        // Bytes decoded just before the marker are handed out first; the text behind it is checked
        // on the following call. decrypt reaches that call before it opens the last chunk, since
        // it either reads until the end or asks at_end.
        if (armor_ended_ && end_ == 0) {
            while (true) {
                auto rest = armor_line();
                if (!rest) return std::unexpected(std::move(rest.error()));
                if (!*rest) return false;
                for (char c : **rest) {
                    if (c != ' ' && c != '\t' && c != '\r') return format_fault("text after the armor");
                }
            }
        }
        return end_ > 0;
    }

    int fd_;
    // Holds bytes ready for the caller, already decoded if the file is armored; the unread ones
    // lie from begin_ up to, but not including, end_.
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool armored_ = false;
    bool armor_ended_ = false;
    bool short_line_seen_ = false;
    // Raw armor text not yet split into lines; armor_at_ is the next character to take.
    std::vector<std::uint8_t> armor_;
    std::size_t armor_at_ = 0;
};

// Reads up to `size` bytes from a plain descriptor; fewer only at its end.
std::expected<std::size_t, Failure> read_full(int fd, std::uint8_t* out, std::size_t size) {
    std::size_t got = 0;
    // Fills the chunk even when a pipe delivers it in pieces. encrypt takes a short count as the
    // end of the input, so returning early would seal a chunk in the middle of the data as the
    // last one.
    while (got < size) {
        ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(Fault::Io, std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// --- primitives ----------------------------------------------------------------

std::expected<Key, Failure> scrypt_key(std::string_view passphrase, std::span<const std::uint8_t> salt,
                                       int work_factor) {
    // The salt scrypt sees is the label followed by the file's 16 bytes; the header stores only
    // those 16.
    std::vector<std::uint8_t> full_salt(kScryptLabel.begin(), kScryptLabel.end());
    full_salt.insert(full_salt.end(), salt.begin(), salt.end());
    // The shift needs a small factor: encrypt and parse_work_factor both keep it within 1 to 20.
    // At 15, N is 32768 and the limit below comes to 128 * 8 * 32770 + 1048576 = 34605056 bytes, a
    // little over the 32 MiB scrypt itself uses.
    const std::uint64_t n = std::uint64_t{1} << work_factor;
    constexpr std::uint64_t r = 8;
    // OpenSSL's default cap (32 MiB) is below what N = 2^18 needs.
    const std::uint64_t max_memory = 128 * r * (n + 2) + (std::uint64_t{1} << 20);
    Key key;
    // OpenSSL's error queue belongs to the thread and keeps old entries, so it is emptied first:
    // an earlier failure must not be reported as this one's.
    ERR_clear_error();
    if (EVP_PBE_scrypt(passphrase.data(), passphrase.size(), full_salt.data(), full_salt.size(), n, r, 1, max_memory,
                       key.data(), key.size()) != 1)
        return library_fault("scrypt failed");
    return key;
}

// Derives 32 bytes from secret; different info strings give independent keys from the same file
// key. An empty salt is allowed and left out of the parameters.
std::expected<Key, Failure> hkdf_sha256(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> salt,
                                        std::string_view info) {
    ERR_clear_error();
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), EVP_KDF_free);
    if (!kdf) return library_fault("HKDF is not available");
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(EVP_KDF_CTX_new(kdf.get()), EVP_KDF_CTX_free);
    if (!ctx) return library_fault("cannot allocate an HKDF context");
    char digest[] = "SHA256";
    // Room for digest, key, salt, info and the end marker. Without a salt only four are used,
    // which is why i counts them. The entries hold pointers, not copies, so what they point to
    // must live until the derive call.
    OSSL_PARAM params[5];
    std::size_t i = 0;
    params[i++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[i++] =
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(secret.data()), secret.size());
    // No salt means HashLen zero bytes, which HMAC treats like an empty key.
    if (!salt.empty())
        params[i++] =
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(salt.data()), salt.size());
    params[i++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size());
    params[i] = OSSL_PARAM_construct_end();
    Key key;
    if (EVP_KDF_derive(ctx.get(), key.data(), key.size(), params) != 1) return library_fault("HKDF failed");
    return key;
}

// The MAC covers the header text up to and including "---", without the space that follows.
// encrypt and decrypt must pass exactly the same bytes, line breaks included.
std::expected<std::array<std::uint8_t, kMacSize>, Failure> header_mac(const FileKey& file_key,
                                                                      std::string_view header) {
    auto mac_key = hkdf_sha256(file_key.span(), {}, "header");
    if (!mac_key) return std::unexpected(std::move(mac_key.error()));
    std::array<std::uint8_t, kMacSize> mac{};
    unsigned int length = 0;
    ERR_clear_error();
    if (!HMAC(EVP_sha256(), mac_key->data(), static_cast<int>(mac_key->size()),
              reinterpret_cast<const unsigned char*>(header.data()), header.size(), mac.data(), &length) ||
        length != kMacSize)
        return library_fault("HMAC failed");
    return mac;
}

// ChaCha20-Poly1305 with one key and a 12-byte nonce per message.
class Aead {
public:
    // Sets cipher and key once; seal and open then pass null for both and change only the nonce,
    // so one object serves a whole payload. An object is used in the one direction it was made
    // for.
    static std::expected<Aead, Failure> make(std::span<const std::uint8_t> key, bool encrypt) {
        ERR_clear_error();
        Aead aead(encrypt);
        // The constructor cannot report a failed allocation, so it is caught here, before the
        // context is used.
        if (!aead.ctx_) return library_fault("cannot allocate a cipher context");
        if (EVP_CipherInit_ex(aead.ctx_.get(), EVP_chacha20_poly1305(), nullptr, key.data(), nullptr, encrypt) != 1)
            return library_fault("cannot key ChaCha20-Poly1305");
        return aead;
    }

    // out = ciphertext ‖ tag; out must hold in.size() + 16 bytes.
    Outcome seal(const std::array<std::uint8_t, 12>& nonce, std::span<const std::uint8_t> in, std::uint8_t* out) {
        EVP_CIPHER_CTX* c = ctx_.get();
        int n = 0, tail = 0;
        // The tag exists only after the final call. The cipher keeps the length, so the tag goes
        // right behind the in.size() bytes of ciphertext.
        if (EVP_CipherInit_ex(c, nullptr, nullptr, nullptr, nonce.data(), 1) != 1 ||
            EVP_CipherUpdate(c, out, &n, in.data(), static_cast<int>(in.size())) != 1 ||
            EVP_CipherFinal_ex(c, out + n, &tail) != 1 ||
            EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_AEAD_GET_TAG, kTagSize, out + in.size()) != 1)
            return library_fault("encryption failed");
        return {};
    }

    // False when the tag does not match; out must hold in.size() - 16 bytes.
    std::expected<bool, Failure> open(const std::array<std::uint8_t, 12>& nonce, std::span<const std::uint8_t> in,
                                      std::uint8_t* out) {
        EVP_CIPHER_CTX* c = ctx_.get();
        // The input must hold at least the 16-byte tag, or this subtraction wraps around. decrypt
        // checks each chunk's size, and read_header admits only a wrapped key of exactly 32 bytes.
        const std::size_t body = in.size() - kTagSize;
        int n = 0, tail = 0;
        if (EVP_CipherInit_ex(c, nullptr, nullptr, nullptr, nonce.data(), 0) != 1 ||
            EVP_CipherUpdate(c, out, &n, in.data(), static_cast<int>(body)) != 1 ||
            EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_AEAD_SET_TAG, kTagSize, const_cast<std::uint8_t*>(in.data() + body)) != 1)
            return library_fault("decryption failed");
        // The tag is compared here, after the plaintext has already gone to out, so on false the
        // caller must not use what out holds. A mismatch is an ordinary answer and not a library
        // fault, so any error it queued is dropped.
        bool ok = EVP_CipherFinal_ex(c, out + n, &tail) == 1;
        ERR_clear_error();
        return ok;
    }

private:
    struct Free {
        void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
    };
    explicit Aead(bool) : ctx_(EVP_CIPHER_CTX_new()) {}
    std::unique_ptr<EVP_CIPHER_CTX, Free> ctx_;
};

// STREAM's nonce: an 11-byte big-endian counter and the last-chunk flag.
std::array<std::uint8_t, 12> chunk_nonce(std::uint64_t counter, bool last) {
    std::array<std::uint8_t, 12> nonce{};
    // The 64-bit counter fills bytes 3 to 10, lowest byte last, and bytes 0 to 2 stay zero.
    // Counter 258 on the last chunk gives byte 9 = 1, byte 10 = 2 and byte 11 = 1.
    for (int i = 10; i >= 3; --i, counter >>= 8) nonce[static_cast<std::size_t>(i)] = counter & 0xff;
    nonce[11] = last ? 1 : 0;
    return nonce;
}

// The file's random nonce acts as the HKDF salt, which gives each payload its own key and lets the
// chunk counter start at zero.
std::expected<Key, Failure> payload_key(const FileKey& file_key, std::span<const std::uint8_t> nonce) {
    return hkdf_sha256(file_key.span(), nonce, "payload");
}

// --- header --------------------------------------------------------------------

struct Stanza {
    std::vector<std::string> args;  // type first
    std::vector<std::uint8_t> body;
};

// Keeps empty parts, so a doubled, leading or trailing space gives an empty argument that
// is_argument then refuses. There is at least one part even for empty text, so args[0] exists for
// every stanza.
std::vector<std::string> split_args(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t space = text.find(' ', start);
        parts.emplace_back(text.substr(start, space == std::string_view::npos ? space : space - start));
        if (space == std::string_view::npos) return parts;
        start = space + 1;
    }
}

bool is_argument(std::string_view arg) {
    if (arg.empty()) return false;
    for (char c : arg) {
        // Only visible ASCII passes. Where char is signed, bytes from 128 up are negative and fail
        // the lower bound.
        if (c < 33 || c > 126) return false;
    }
    return true;
}

// Body lines are full 64-column lines until one shorter than that.
std::expected<std::vector<std::uint8_t>, Failure> read_body(Reader& reader, std::string& header) {
    std::string text;
    while (true) {
        auto line = reader.line();
        if (!line) return std::unexpected(std::move(line.error()));
        header += *line;
        header += '\n';
        if (line->size() > kColumns) return format_fault("a stanza body line is too long");
        text += *line;
        // A body that fills its last line needs an empty line to end it: 48 bytes make 64
        // characters and then "". The 32 bytes of a wrapped key make 43 characters on one line.
        if (line->size() < kColumns) break;
    }
    auto body = base64::decode_unpadded(text);
    if (!body) return format_fault("a stanza body is not valid Base64");
    return std::move(*body);
}

// Accepts 1 to 20, digits only, with no sign and no leading zero, so a value has a single
// spelling.
std::expected<int, Failure> parse_work_factor(std::string_view text) {
    if (text.empty() || text[0] == '0') return format_fault("bad scrypt work factor");
    for (char c : text) {
        if (c < '0' || c > '9') return format_fault("bad scrypt work factor");
    }
    // Three digits or more are over the limit anyway, so they become 21 without a conversion that
    // could overflow: "100" gives 21 and is reported as too costly.
    const int value = text.size() > 2 ? kMaxWorkFactor + 1 : std::stoi(std::string(text));
    if (value > kMaxWorkFactor) return std::unexpected(Failure{Fault::TooCostly, "scrypt work factor too large"});
    return value;
}

struct Header {
    std::array<std::uint8_t, kSaltSize> salt{};
    int work_factor = 0;
    std::vector<std::uint8_t> wrapped_key;
    std::array<std::uint8_t, kMacSize> mac{};
    std::string mac_input;  // everything up to and including "---"
};

// Parses and checks the form only. The MAC is stored and not verified, because its key comes from
// the file key, which takes the passphrase to unwrap. The reader is left at the first byte of the
// payload nonce.
std::expected<Header, Failure> read_header(Reader& reader) {
    Header header;
    auto first = reader.line();
    if (!first) return std::unexpected(std::move(first.error()));
    // line() removes just the "\n", so a begin line ending in "\r\n" is matched separately. After
    // the switch the next line comes from decoded bytes and must be the version line.
    if (*first == kArmorBegin || *first == std::string(kArmorBegin) + "\r") {
        reader.start_armor();
        first = reader.line();
        if (!first) return std::unexpected(std::move(first.error()));
    }
    if (*first != kVersionLine) return format_fault("not an age v1 file");
    header.mac_input = std::string(kVersionLine) + "\n";

    std::vector<Stanza> stanzas;
    while (true) {
        auto line = reader.line();
        if (!line) return std::unexpected(std::move(line.error()));
        if (line->starts_with("--- ")) {
            // Only the dashes are covered, as the MAC cannot include itself.
            header.mac_input += "---";
            auto mac = base64::decode_unpadded(std::string_view(*line).substr(4));
            if (!mac || mac->size() != kMacSize) return format_fault("bad header MAC");
            std::copy(mac->begin(), mac->end(), header.mac.begin());
            break;
        }
        if (!line->starts_with("-> ")) return format_fault("bad header line");
        // Putting back the "\n" that line() took off restores the bytes of the file.
        header.mac_input += *line + "\n";
        Stanza stanza;
        stanza.args = split_args(std::string_view(*line).substr(3));
        for (const auto& arg : stanza.args) {
            if (!is_argument(arg)) return format_fault("bad stanza argument");
        }
        auto body = read_body(reader, header.mac_input);
        if (!body) return std::unexpected(std::move(body.error()));
        stanza.body = std::move(*body);
        stanzas.push_back(std::move(stanza));
    }

    // A passphrase file holds one scrypt stanza and nothing else; a file
    // without one is for other recipients (X25519, SSH keys, plugins).
    const bool any_scrypt = std::ranges::any_of(stanzas, [](const Stanza& st) { return st.args[0] == "scrypt"; });
    // Judged after all stanzas are read, so a well-formed file for other recipients gets its own
    // fault. A header with no stanza, or with scrypt beside another, falls to the format fault
    // below.
    if (!stanzas.empty() && !any_scrypt) return fail(Fault::Recipient, "not a passphrase-encrypted age file");
    if (stanzas.size() != 1 || !any_scrypt) return format_fault("a scrypt stanza must be alone");
    const Stanza& scrypt = stanzas[0];
    if (scrypt.args.size() != 3) return format_fault("bad scrypt stanza");
    auto salt = base64::decode_unpadded(scrypt.args[1]);
    if (!salt || salt->size() != kSaltSize) return format_fault("bad scrypt salt");
    std::copy(salt->begin(), salt->end(), header.salt.begin());
    // Refused here, before decrypt starts the costly scrypt run the file asks for.
    auto work_factor = parse_work_factor(scrypt.args[2]);
    if (!work_factor) return std::unexpected(std::move(work_factor.error()));
    header.work_factor = *work_factor;
    if (scrypt.body.size() != kFileKeySize + kTagSize) return format_fault("bad scrypt stanza body");
    header.wrapped_key = scrypt.body;
    return header;
}

std::string body_lines(std::span<const std::uint8_t> body) {
    const std::string text = base64::encode_unpadded(body);
    std::string out;
    // The writing side of read_body's rule. With 64 characters, i = 0 adds a full line and i = 64
    // adds an empty one; that is why the loop allows i to equal the size. With 43 characters it
    // stops after the first line.
    for (std::size_t i = 0; i <= text.size(); i += kColumns) {
        out += text.substr(i, kColumns);
        out += '\n';
        if (text.size() - i < kColumns) break;
    }
    return out;
}

}  // namespace

Outcome encrypt(int in, int out, std::string_view passphrase, int work_factor) {
    if (work_factor < 1 || work_factor > kMaxWorkFactor) return fail(Fault::Crypto, "bad scrypt work factor");
    FileKey file_key;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kNonceSize> nonce{};
    if (auto ok = fill_random(file_key.span()); !ok) return fail(Fault::Crypto, ok.error());
    if (auto ok = fill_random(salt); !ok) return fail(Fault::Crypto, ok.error());
    if (auto ok = fill_random(nonce); !ok) return fail(Fault::Crypto, ok.error());

    auto wrap_key = scrypt_key(passphrase, salt, work_factor);
    if (!wrap_key) return std::unexpected(std::move(wrap_key.error()));
    auto wrap = Aead::make(wrap_key->span(), true);
    if (!wrap) return std::unexpected(std::move(wrap.error()));
    std::array<std::uint8_t, kFileKeySize + kTagSize> wrapped{};
    // An all-zero nonce is enough because the wrapping key, derived with a fresh random salt,
    // seals this one message.
    if (auto ok = wrap->seal({}, file_key.span(), wrapped.data()); !ok) return ok;

    std::string header = std::string(kVersionLine) + "\n";
    header += "-> scrypt " + base64::encode_unpadded(salt) + " " + std::to_string(work_factor) + "\n";
    header += body_lines(wrapped);
    // The MAC is taken at this exact point, with the dashes in and nothing after them; the space
    // and the MAC itself are added afterwards.
    header += "---";
    auto mac = header_mac(file_key, header);
    if (!mac) return std::unexpected(std::move(mac.error()));
    header += " " + base64::encode_unpadded(*mac) + "\n";
    if (auto ok = write_all(out, header.data(), header.size()); !ok) return ok;
    if (auto ok = write_all(out, nonce.data(), nonce.size()); !ok) return ok;

    auto key = payload_key(file_key, nonce);
    if (!key) return std::unexpected(std::move(key.error()));
    auto aead = Aead::make(key->span(), true);
    if (!aead) return std::unexpected(std::move(aead.error()));

    // Two buffers: a chunk is sealed only once we know whether another follows.
    std::vector<std::uint8_t> current(kChunkSize), next(kChunkSize), sealed(kChunkSize + kTagSize);
    // Declared after the vectors, so these are destroyed before the storage is freed. They keep
    // raw pointers, so the vectors must not be resized; swapping them is fine, as both allocations
    // stay where they are.
    WipeOnExit wipe_current(current.data(), current.size());
    WipeOnExit wipe_next(next.data(), next.size());
    auto got = read_full(in, current.data(), kChunkSize);
    if (!got) return std::unexpected(std::move(got.error()));
    std::size_t current_size = *got;
    for (std::uint64_t counter = 0;; ++counter) {
        std::size_t next_size = 0;
        // A short chunk already shows the end, so no further read is made. Input of exactly 65536
        // bytes gives one full chunk marked last, 65537 gives a full chunk and one of a single
        // byte, and empty input gives one chunk that is only a tag.
        if (current_size == kChunkSize) {
            auto more = read_full(in, next.data(), kChunkSize);
            if (!more) return std::unexpected(std::move(more.error()));
            next_size = *more;
        }
        const bool last = next_size == 0;
        if (auto ok = aead->seal(chunk_nonce(counter, last), {current.data(), current_size}, sealed.data()); !ok)
            return ok;
        if (auto ok = write_all(out, sealed.data(), current_size + kTagSize); !ok) return ok;
        if (last) return {};
        std::swap(current, next);
        current_size = next_size;
    }
}

Outcome decrypt(int in, int out, std::string_view passphrase) {
    Reader reader(in);
    auto header = read_header(reader);
    if (!header) return std::unexpected(std::move(header.error()));

    auto wrap_key = scrypt_key(passphrase, header->salt, header->work_factor);
    if (!wrap_key) return std::unexpected(std::move(wrap_key.error()));
    auto unwrap = Aead::make(wrap_key->span(), false);
    if (!unwrap) return std::unexpected(std::move(unwrap.error()));
    FileKey file_key;
    auto opened = unwrap->open({}, header->wrapped_key, file_key.data());
    if (!opened) return std::unexpected(std::move(opened.error()));
    // A wrong passphrase shows only here, as a tag that does not match. A damaged wrapped key or
    // salt looks the same and gets the same fault.
    if (!*opened) return fail(Fault::Passphrase, "the passphrase does not open this file");

    auto mac = header_mac(file_key, header->mac_input);
    if (!mac) return std::unexpected(std::move(mac.error()));
    // Checked before any payload is read, so a changed header stops the run with nothing written.
    // The comparison takes the same time wherever the bytes differ.
    if (CRYPTO_memcmp(mac->data(), header->mac.data(), kMacSize) != 0) return format_fault("the header MAC is wrong");

    std::array<std::uint8_t, kNonceSize> nonce{};
    // Must go through the reader, which has already buffered bytes past the header; reading from
    // `in` directly would skip them.
    auto got = reader.read(nonce.data(), nonce.size());
    if (!got) return std::unexpected(std::move(got.error()));
    if (*got != nonce.size()) return format_fault("the payload nonce is missing");
    auto key = payload_key(file_key, nonce);
    if (!key) return std::unexpected(std::move(key.error()));
    auto aead = Aead::make(key->span(), false);
    if (!aead) return std::unexpected(std::move(aead.error()));

    std::vector<std::uint8_t> sealed(kChunkSize + kTagSize), plain(kChunkSize);
    WipeOnExit wipe_plain(plain.data(), plain.size());
    for (std::uint64_t counter = 0;; ++counter) {
        auto size = reader.read(sealed.data(), sealed.size());
        if (!size) return std::unexpected(std::move(size.error()));
        if (*size < kTagSize) return format_fault("the file is truncated");
        // Only the very first chunk may be empty (an empty file).
        if (*size == kTagSize && counter > 0) return format_fault("an empty chunk after the first");
        // A short chunk must be the last. A full one may be too, when the data ends on a chunk
        // boundary, so one look ahead decides.
        bool last = *size < sealed.size();
        if (!last) {
            auto end = reader.at_end();
            if (!end) return std::unexpected(std::move(end.error()));
            last = *end;
        }
        // The flag is part of the nonce. If a file is cut at a chunk boundary, its final remaining
        // chunk was sealed with flag 0 but is opened with flag 1, so the tag fails and the loss is
        // noticed. Chunks moved out of order fail the same way through the counter.
        auto ok = aead->open(chunk_nonce(counter, last), {sealed.data(), *size}, plain.data());
        if (!ok) return std::unexpected(std::move(ok.error()));
        if (!*ok) return format_fault("a chunk of the file is damaged");
        if (auto written = write_all(out, plain.data(), *size - kTagSize); !written) return written;
        if (last) return {};
    }
}

}  // namespace kinloom::vault::age
