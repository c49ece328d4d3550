/*
 * Checks the encryption and decryption of passphrase files in the age format, both against
 * themselves and against the installed age program. Each test writes its input into a temporary
 * directory, runs it through encrypt_file or decrypt_file, and compares the resulting bytes or the
 * reported fault. The failure tests start from a sound file and alter it, so that Passphrase,
 * Format, Recipient and TooCostly stay distinct. Tests that need the age program are skipped where
 * it is absent.
 */
#include "vault/age.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "support/age_tool.hpp"
#include "support/temp_store.hpp"
#include "vault/base64.hpp"

namespace kinloom::vault::age {
namespace {

using kinloom::testing::TempDir;

// The non-ASCII characters make the passphrase's UTF-8 bytes matter, also when it is typed on the
// tool's terminal.
constexpr const char* kPassphrase = "备份 pass-phrase";

// The C++ standard fixes the output of mt19937, so the same size and seed give the same bytes on
// every platform and a failure can be repeated.
std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(rng() & 0xff);
    return out;
}

void write_file(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next step opens it by path. Binary mode keeps line ends as they are.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string read_file(const std::string& path) {
    // A file that cannot be opened reads as an empty string, not as an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The work factor is the base-2 logarithm of scrypt's cost, so the 10 most tests pass means 2^10 =
// 1024 and keeps them quick. Leaving it out tests the factor real files get.
Outcome encrypt_file(const std::string& from, const std::string& to, std::string_view passphrase,
                     int work_factor = kWorkFactor) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    // O_TRUNC matters because tests reuse one output name in their loops: without it, a shorter
    // result would keep the tail of the longer one before it.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    auto outcome = encrypt(in, out, passphrase, work_factor);
    ::close(in);
    ::close(out);
    return outcome;
}

Outcome decrypt_file(const std::string& from, const std::string& to, std::string_view passphrase) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The outcome is kept while both descriptors are closed, so they are released on failure too.
    auto outcome = decrypt(in, out, passphrase);
    ::close(in);
    ::close(out);
    return outcome;
}

// Sizes around the chunk boundaries, where the last-chunk flag matters.
const std::size_t kSizes[] = {0, 1, kChunkSize - 1, kChunkSize, kChunkSize + 1, 2 * kChunkSize, 3 * kChunkSize + 17};

// Size 0 still needs a final chunk, a size of exactly kChunkSize must mark a full chunk as the
// last, and one byte more must move that mark to a second chunk.
TEST(Age, OwnFilesRoundTripAtEverySizeAroundAChunk) {
    TempDir dir;
    for (std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        // The size doubles as the seed, so the inputs of two rounds are not prefixes of each
        // other.
        const std::string plain = random_bytes(size, static_cast<unsigned>(size));
        write_file(dir.file("plain"), plain);
        ASSERT_TRUE(encrypt_file(dir.file("plain"), dir.file("sealed.age"), kPassphrase, 10));
        const std::string sealed = read_file(dir.file("sealed.age"));
        EXPECT_TRUE(sealed.starts_with("age-encryption.org/v1\n-> scrypt "));
        ASSERT_TRUE(decrypt_file(dir.file("sealed.age"), dir.file("back"), kPassphrase));
        EXPECT_EQ(read_file(dir.file("back")), plain);
    }
}

TEST(Age, TheStandardToolOpensOurFilesAndWeOpenItsFiles) {
    if (!kinloom::testing::have_age()) GTEST_SKIP() << "age is not installed";
    TempDir dir;
    // The braces around 0 give it the type std::size_t; a plain 0 would be an int, and the list's
    // element type could not be deduced.
    for (std::size_t size : {std::size_t{0}, kChunkSize, 2 * kChunkSize + 5}) {
        SCOPED_TRACE(size);
        const std::string plain = random_bytes(size, 7);
        write_file(dir.file("plain"), plain);
        // No work factor is passed, so the standard tool has to accept the default one.
        ASSERT_TRUE(encrypt_file(dir.file("plain"), dir.file("ours.age"), kPassphrase));
        auto opened = kinloom::testing::run_age({"-d", "-o", dir.file("by-age"), dir.file("ours.age")}, kPassphrase);
        // Status -1, for a run that did not exit normally, fails here too, and the transcript
        // shows what the tool said.
        ASSERT_EQ(opened.status, 0) << opened.transcript;
        EXPECT_EQ(read_file(dir.file("by-age")), plain);
    }
    // age -p always uses its own work factor (2^18): one file is enough.
    const std::string plain = random_bytes(2 * kChunkSize + 5, 8);
    write_file(dir.file("plain"), plain);
    auto made = kinloom::testing::run_age({"-p", "-o", dir.file("theirs.age"), dir.file("plain")}, kPassphrase);
    ASSERT_EQ(made.status, 0) << made.transcript;
    ASSERT_TRUE(decrypt_file(dir.file("theirs.age"), dir.file("by-us"), kPassphrase));
    EXPECT_EQ(read_file(dir.file("by-us")), plain);
}

TEST(Age, TheStandardToolRefusesAnotherPassphrase) {
    if (!kinloom::testing::have_age()) GTEST_SKIP() << "age is not installed";
    TempDir dir;
    write_file(dir.file("plain"), "hello");
    ASSERT_TRUE(encrypt_file(dir.file("plain"), dir.file("ours.age"), kPassphrase));
    // This shows that the passphrase decides the outcome in the test above, and not merely that
    // the tool accepts the file.
    auto opened = kinloom::testing::run_age({"-d", "-o", dir.file("out"), dir.file("ours.age")}, "other");
    EXPECT_NE(opened.status, 0) << opened.transcript;
}

TEST(Age, AnotherPassphraseIsTheOnlyPassphraseFault) {
    TempDir dir;
    write_file(dir.file("plain"), random_bytes(1000, 3));
    ASSERT_TRUE(encrypt_file(dir.file("plain"), dir.file("sealed.age"), kPassphrase, 10));
    // The passphrase differs from kPassphrase only in the case of its last letter.
    auto outcome = decrypt_file(dir.file("sealed.age"), dir.file("out"), "备份 pass-phrasE");
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().fault, Fault::Passphrase);
}

TEST(Age, DamageAnywhereIsAFormatFault) {
    TempDir dir;
    // With 100 bytes beyond two full chunks, the payload has three chunks, the last one short.
    write_file(dir.file("plain"), random_bytes(2 * kChunkSize + 100, 5));
    ASSERT_TRUE(encrypt_file(dir.file("plain"), dir.file("sealed.age"), kPassphrase, 10));
    const std::string sealed = read_file(dir.file("sealed.age"));
    // header_end is the first dash of the MAC line. The dashes and the space take four characters,
    // so five further on is the second character of the MAC.
    const std::size_t header_end = sealed.find("\n---") + 1;
    const std::size_t mac_at = header_end + 5;
    // After the line end come the 16-byte nonce and ten more bytes, which puts body_at inside the
    // first sealed chunk.
    const std::size_t body_at = sealed.find('\n', header_end) + 1 + 16 + 10;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // One bit is flipped in a fresh copy, so the length stays the same and no case carries
    // another's damage.
    auto flipped = [&](std::size_t at) {
        std::string s = sealed;
        s[at] = static_cast<char>(s[at] ^ 0x01);
        return s;
    };
    // The last sealed chunk is 100 bytes of data and a 16-byte tag. Twenty bytes from the end is
    // therefore still data, and the final byte belongs to the tag.
    const Case cases[] = {
        {"empty", ""},
        {"other text", "not an age file\n"},
        {"version line", flipped(3)},
        {"header MAC", flipped(mac_at)},
        {"payload nonce", flipped(body_at - 10)},
        {"first chunk", flipped(body_at)},
        {"last chunk", flipped(sealed.size() - 20)},
        {"last tag", flipped(sealed.size() - 1)},
        {"truncated in the header", sealed.substr(0, header_end - 3)},
        {"truncated after the header", sealed.substr(0, body_at - 10)},
        {"truncated mid-chunk", sealed.substr(0, sealed.size() - 50)},
        {"truncated at a chunk boundary", sealed.substr(0, body_at - 10 + 16 + 2 * (kChunkSize + 16))},
        {"extra byte", sealed + "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(dir.file("damaged.age"), c.bytes);
        auto outcome = decrypt_file(dir.file("damaged.age"), dir.file("out"), kPassphrase);
        // The assertion comes before error() is read, since a success holds no error.
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().fault, Fault::Format) << outcome.error().description;
    }
}

// What `age -a` writes: the file in padded Base64, 64 columns, between markers.
std::string armored(const std::string& bytes, const std::string& line_end = "\n") {
    const std::string text = base64::encode_padded({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    std::string out = "-----BEGIN AGE ENCRYPTED FILE-----" + line_end;
    // Each full line of 64 characters carries 48 bytes. substr stops at the end of the text, so
    // the last line may be shorter, and a text of exactly 128 characters gives two lines and no
    // empty third.
    for (std::size_t at = 0; at < text.size(); at += 64) out += text.substr(at, 64) + line_end;
    return out + "-----END AGE ENCRYPTED FILE-----" + line_end;
}

TEST(Age, ArmoredFilesOpenAtSizesAroundAChunk) {
    TempDir dir;
    for (std::size_t size : {std::size_t{0}, kChunkSize - 1, 2 * kChunkSize + 5}) {
        SCOPED_TRACE(size);
        const std::string plain = random_bytes(size, 11);
        write_file(dir.file("plain"), plain);
        ASSERT_TRUE(encrypt_file(dir.file("plain"), dir.file("sealed.age"), kPassphrase, 10));
        for (const char* end : {"\n", "\r\n"}) {
            // Blank lines after the end marker are part of the input here and must be accepted;
            // the next test shows that other text there is not.
            write_file(dir.file("armored.age"), armored(read_file(dir.file("sealed.age")), end) + "\n  \n");
            auto outcome = decrypt_file(dir.file("armored.age"), dir.file("back"), kPassphrase);
            ASSERT_TRUE(outcome) << outcome.error().description;
            EXPECT_EQ(read_file(dir.file("back")), plain);
        }
    }
}

TEST(Age, ADamagedArmorIsAFormatFault) {
    TempDir dir;
    write_file(dir.file("plain"), random_bytes(1000, 12));
    ASSERT_TRUE(encrypt_file(dir.file("plain"), dir.file("sealed.age"), kPassphrase, 10));
    const std::string good = armored(read_file(dir.file("sealed.age")));
    // second_line is where the Base64 begins, just after the begin marker. The sealed file is over
    // 1000 bytes, so the line there is a full one of 64 characters.
    const std::size_t second_line = good.find('\n') + 1;
    // Each case breaks one rule of the layout. Inserting four characters at second_line + 64, just
    // before the line end, makes a line of 68, while replacing a single character keeps the length
    // and leaves only the alphabet wrong.
    const std::string cases[] = {
        good.substr(0, good.size() - 10),                    // no end line
        std::string(good).insert(second_line + 64, "AAAA"),  // a line too long
        std::string(good).replace(second_line + 3, 1, "*"),  // not Base64
        std::string(good).insert(second_line, "QUJD\n"),     // a short line before the last
        good + "more text\n",                                // text after the armor
    };
    for (const std::string& bytes : cases) {
        write_file(dir.file("bad.age"), bytes);
        auto outcome = decrypt_file(dir.file("bad.age"), dir.file("out"), kPassphrase);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().fault, Fault::Format) << outcome.error().description;
    }
}

TEST(Age, ArmorWrittenByAgeOpens) {
    if (!kinloom::testing::have_age()) GTEST_SKIP() << "age is not installed";
    TempDir dir;
    const std::string plain = random_bytes(kChunkSize + 3, 13);
    write_file(dir.file("plain"), plain);
    auto made = kinloom::testing::run_age({"-a", "-p", "-o", dir.file("theirs.age"), dir.file("plain")}, kPassphrase);
    ASSERT_EQ(made.status, 0) << made.transcript;
    // Without this check the test could pass on an unarmored file and never reach the armor
    // reader.
    EXPECT_TRUE(read_file(dir.file("theirs.age")).starts_with("-----BEGIN AGE ENCRYPTED FILE-----\n"));
    auto outcome = decrypt_file(dir.file("theirs.age"), dir.file("by-us"), kPassphrase);
    ASSERT_TRUE(outcome) << outcome.error().description;
    EXPECT_EQ(read_file(dir.file("by-us")), plain);
}

// A sound header for an X25519 recipient (as `age -r age1...` writes), plain
// and armored: a recipient fault, not damage and not a wrong passphrase.
TEST(Age, AFileForAnotherKindOfRecipientSaysSo) {
    TempDir dir;
    // The bytes after the header are random: 16 in the place of the nonce and 40 of payload. They
    // hold nothing that decrypts, so the expected fault has to come from the header.
    const std::string x25519 =
        "age-encryption.org/v1\n"
        "-> X25519 TEiF0ypqr+bpvcqXNyCVJpL7OuwPdVwPL7KQEbFDOCc\n"
        "EmECAEcKN+n/Vs9SbWiV+Hu0r+E8R77DdWYyd83nw7U\n"
        "--- Vn+54jqiiUCE+WZcEVY3f1sqHjlu/z1LCQ/T7Xm7qI0\n" +
        random_bytes(16 + 40, 14);
    for (const std::string& bytes : {x25519, armored(x25519)}) {
        write_file(dir.file("other.age"), bytes);
        auto outcome = decrypt_file(dir.file("other.age"), dir.file("out"), kPassphrase);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().fault, Fault::Recipient) << outcome.error().description;
    }
}

TEST(Age, AnUnreasonableWorkFactorIsRefusedBeforeAnyWork) {
    TempDir dir;
    write_file(dir.file("plain"), "x");
    ASSERT_TRUE(encrypt_file(dir.file("plain"), dir.file("sealed.age"), kPassphrase, 10));
    std::string sealed = read_file(dir.file("sealed.age"));
    // The factor ends the scrypt line. The space and the line end in the search text keep it from
    // matching a 10 within the Base64 salt.
    const std::size_t at = sealed.find(" 10\n");
    ASSERT_NE(at, std::string::npos);
    // With 21 already too costly, the highest accepted factor is below it. Numbers above the limit
    // are TooCostly, whereas a leading zero, a zero or a letter is not a valid factor at all and
    // counts as Format.
    const std::pair<const char*, Fault> cases[] = {
        {" 21\n", Fault::TooCostly},  {" 22\n", Fault::TooCostly}, {" 40\n", Fault::TooCostly},
        {" 100\n", Fault::TooCostly}, {" 010\n", Fault::Format},   {" 0\n", Fault::Format},
        {" x\n", Fault::Format},
    };
    for (const auto& [factor, fault] : cases) {
        SCOPED_TRACE(factor);
        // Four characters, from the space to the line end, are replaced, so the new factor may be
        // longer or shorter. The edit also breaks the header MAC, which is why the test compares
        // the exact fault and not just the failure.
        write_file(dir.file("bad.age"), std::string(sealed).replace(at, 4, factor));
        auto outcome = decrypt_file(dir.file("bad.age"), dir.file("out"), kPassphrase);
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error().fault, fault);
    }
    // The writer keeps the limit as well, so it cannot produce a file that the reader would
    // refuse.
    EXPECT_FALSE(encrypt_file(dir.file("plain"), dir.file("costly.age"), kPassphrase, kMaxWorkFactor + 1));
}

}  // namespace
}  // namespace kinloom::vault::age
