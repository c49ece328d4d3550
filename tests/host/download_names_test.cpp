/*
 * Checks how a suggested download name becomes a file on disk. Cleaning the suggestion and
 * numbering a name are tested as plain string functions, by comparing results. Reserving is tested
 * against a real folder, made afresh for each test and removed after it, and yields either a path
 * or an error text. The tests therefore check has_value before they use the path.
 */
#include "download_names.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kinloom::host {
namespace {

namespace fs = std::filesystem;

TEST(SafeDownloadName, KeepsOnlyAPlainFileName) {
    struct Case {
        std::string suggested;
        const char* name;
    };
    // The part after the last slash counts, so "dir/" has nothing left and falls back to
    // "download", as "." and ".." do. Control characters are dropped, and spaces go only at the
    // ends: "spaced .json" keeps its inner one.
    const Case cases[] = {
        {"kinloom-export.json", "kinloom-export.json"},
        {"../../escape.json", "escape.json"},
        {"/etc/passwd", "passwd"},
        {"dir/", "download"},
        {"..", "download"},
        {".", "download"},
        {"", "download"},
        {"  spaced .json  ", "spaced .json"},
        {std::string("bad\nname\x01.json"), "badname.json"},
        {"联系人.json", "联系人.json"},
    };
    for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.name) << c.suggested;
}

// Number 0 leaves the name as it is. Only the last dot starts the extension, hence "a.tar (1).gz",
// and a leading dot does not, hence ".profile (1)".
TEST(NumberedName, PutsTheNumberBeforeTheExtension) {
    EXPECT_EQ(numbered_name("kinloom-export.json", 0), "kinloom-export.json");
    EXPECT_EQ(numbered_name("kinloom-export.json", 1), "kinloom-export (1).json");
    EXPECT_EQ(numbered_name("kinloom-export.json", 12), "kinloom-export (12).json");
    EXPECT_EQ(numbered_name("notes", 2), "notes (2)");
    EXPECT_EQ(numbered_name(".profile", 1), ".profile (1)");
    EXPECT_EQ(numbered_name("a.tar.gz", 1), "a.tar (1).gz");
}

class ReserveDownloadFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kinloom-downloads-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so the pattern must be a writable
        // string and is copied to dir_ only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
};

TEST_F(ReserveDownloadFile, NeverTouchesAnExistingFile) {
    std::ofstream(dir_ / "kinloom-export.json") << "an older export";

    auto first = reserve_download_file(dir_, "kinloom-export.json");
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_EQ(*first, dir_ / "kinloom-export (1).json");
    // The first call left a file at "(1)", so the same request now moves on to "(2)".
    auto second = reserve_download_file(dir_, "kinloom-export.json");
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_EQ(*second, dir_ / "kinloom-export (2).json");

    EXPECT_EQ(read("kinloom-export.json"), "an older export");
    EXPECT_TRUE(fs::exists(*first));
    EXPECT_EQ(fs::file_size(*first), 0u);
}

TEST_F(ReserveDownloadFile, IsTheOwnersAloneWhateverTheUmask) {
    // With umask 0 nothing is masked off, so 0600 has to come from the function itself. The old
    // mask is restored before the first ASSERT, whose early return would otherwise leave it at 0
    // for later tests.
    const mode_t before = ::umask(0);
    auto path = reserve_download_file(dir_, "kinloom-export.json");
    ::umask(before);
    ASSERT_TRUE(path.has_value()) << path.error();
    struct stat st {};
    ASSERT_EQ(::stat(path->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(ReserveDownloadFile, TakesTheNameItselfWhenFree) {
    // No "sub" folder exists here, so this succeeds only if the folder part is dropped.
    auto path = reserve_download_file(dir_, "sub/../kinloom-export.json");
    ASSERT_TRUE(path.has_value()) << path.error();
    EXPECT_EQ(*path, dir_ / "kinloom-export.json");
}

TEST_F(ReserveDownloadFile, ReportsAFolderItCannotWriteTo) {
    auto path = reserve_download_file(dir_ / "missing", "kinloom-export.json");
    ASSERT_FALSE(path.has_value());
    EXPECT_NE(path.error().find("kinloom-export.json"), std::string::npos) << path.error();
}

}  // namespace
}  // namespace kinloom::host
