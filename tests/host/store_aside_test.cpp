// Setting a refused store aside: renamed with its companions, never deleted,
// never over another file, and put back whole.
#include "store_aside.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kinloom::host {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder. store_ is only a path: no file exists there until a test writes
// one.
class StoreAside : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kinloom-aside-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        store_ = (dir_ / "kinloom.db").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next call. Plain text is enough here, as the tests look at names, contents and modes,
    // not at a database.
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path dir_;
    std::string store_;
};

TEST_F(StoreAside, RenamesTheStoreWithItsCompanionsAndNeverOverAnotherFile) {
    write(store_, "old store");
    write(store_ + "-wal", "old log");
    write((dir_ / "kinloom.key").string(), "old key");
    write((dir_ / "kinloom.key.bak").string(), "old key copy");
    // Starts looser than 0600, so the permission check below proves that the mode was changed.
    fs::permissions(store_, fs::perms(0644));
    auto first = set_store_aside(store_);
    ASSERT_TRUE(first.has_value()) << first.error();
    EXPECT_TRUE(first->starts_with(store_ + ".set-aside-")) << *first;
    EXPECT_FALSE(fs::exists(store_));
    EXPECT_FALSE(fs::exists(store_ + "-wal"));
    EXPECT_EQ(read(*first), "old store");
    EXPECT_EQ(read(*first + "-wal"), "old log");
    EXPECT_EQ(fs::status(*first).permissions(), fs::perms(0600));
    // The keys go with their store: a new notebook starts without them.
    EXPECT_FALSE(fs::exists(dir_ / "kinloom.key"));
    // The key files take the set-aside store's full name as their prefix, so the keys of two
    // stores set aside in one folder stay apart.
    EXPECT_EQ(read(*first + ".key"), "old key");
    EXPECT_EQ(read(*first + ".key.bak"), "old key copy");

    // A second refusal in the same second takes another name.
    write(store_, "second store");
    auto second = set_store_aside(store_);
    ASSERT_TRUE(second.has_value()) << second.error();
    EXPECT_NE(*second, *first);
    EXPECT_EQ(read(*first), "old store");
    EXPECT_EQ(read(*second), "second store");
    // The second store had no log, so it must not appear to own one: the first store's log belongs
    // to other data.
    EXPECT_FALSE(fs::exists(*second + "-wal"));
}

TEST_F(StoreAside, PutsTheOldStoreBackOverTheNewOne) {
    write(store_, "old store");
    write(store_ + "-wal", "old log");
    auto aside = set_store_aside(store_);
    ASSERT_TRUE(aside.has_value()) << aside.error();
    write(store_, "new store");
    // The old store had no index file. Putting it back must also remove this one, or the new
    // store's index would sit beside the old store's log.
    write(store_ + "-shm", "new index");
    put_store_back(store_, *aside);
    EXPECT_EQ(read(store_), "old store");
    EXPECT_EQ(read(store_ + "-wal"), "old log");
    EXPECT_FALSE(fs::exists(store_ + "-shm"));
    EXPECT_FALSE(fs::exists(*aside));
}

TEST_F(StoreAside, AStoreThatIsNotThereCannotBeSetAside) {
    auto aside = set_store_aside(store_);
    ASSERT_FALSE(aside.has_value());
    // The error has to name the store file, so that the reader can tell what could not be moved.
    EXPECT_NE(aside.error().find("kinloom.db"), std::string::npos) << aside.error();
}

}  // namespace
}  // namespace kinloom::host
