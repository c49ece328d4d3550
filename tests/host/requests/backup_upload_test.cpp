// The backup file the document hands to the host: whatever way the upload
// ends (a restore, a wrong password, a damaged file, the document dropping
// it, the program closing), no file is left behind and nothing stays open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "backup_files.hpp"
#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassphrase = "备份口令 two";

// The host takes its temporary folder from TMPDIR once, at its first
// upload; this one is ours alone.
const fs::path kTmp = fs::temp_directory_path() / ("kinloom-upload-test-" + std::to_string(::getpid()));

class PrivateTmp : public ::testing::Environment {
public:
    void SetUp() override {
        fs::create_directories(kTmp);
        ::setenv("TMPDIR", kTmp.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(kTmp); }
};
const auto* const kPrivateTmp = ::testing::AddGlobalTestEnvironment(new PrivateTmp);

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string base64(const std::string& bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
    }
    return out;
}

// Files open in this process that live in the host's temporary folder (the
// test stores' own folders aside).
std::vector<std::string> open_uploads() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        std::string target = fs::read_symlink(entry.path(), ec).string();
        if (ec || !target.starts_with(kTmp.string() + "/")) continue;
        if (!target.starts_with((kTmp / "kinloom-test-").string())) found.push_back(target);
    }
    return found;
}

// Names in the host's temporary folder, the test stores' own folders aside.
std::vector<std::string> named_files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kTmp)) {
        std::string name = entry.path().filename().string();
        if (!name.starts_with("kinloom-test-")) names.push_back(name);
    }
    return names;
}

class BackupUploadTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ok("setup_master_password", R"({"password":"主密码 one"})");
        ok("create_contact", R"({"req":{"name":"张三"}})");
        const std::string path = dir.file("made.age");
        ok("backup_store", nlohmann::json{{"path", path}, {"passphrase", kPassphrase}}.dump());
        backup = read_bytes(path);
    }

    Reply request(std::string_view name, const nlohmann::json& args = nlohmann::json::object()) {
        return host::invoke_from_document(*state, name, args.dump());
    }

    // Hands `bytes` over as the document does, in several chunks.
    void upload(const std::string& bytes) {
        ASSERT_TRUE(request("upload_backup_begin").ok);
        for (std::size_t at = 0; at < bytes.size(); at += 1000)
            ASSERT_TRUE(request("upload_backup_chunk", {{"data", base64(bytes.substr(at, 1000))}}).ok);
        EXPECT_EQ(open_uploads().size(), 1u);
        EXPECT_EQ(named_files(), std::vector<std::string>{});
    }

    std::string backup;
};

TEST_F(BackupUploadTest, NothingIsLeftAfterAnyEnding) {
    std::string flipped = backup;
    flipped[flipped.size() - 5] ^= 0x01;
    struct Case {
        const char* what;
        std::string bytes;
        const char* request;
        const char* passphrase;
        const char* error;  // nullptr: succeeds
        std::size_t kept;   // uploads still open after the request
    };
    const std::vector<Case> cases = {
        {"preview", backup, "inspect_uploaded_backup", kPassphrase, nullptr, 1},
        {"wrong password", backup, "inspect_uploaded_backup", "别的口令", "备份密码错误", 0},
        {"damaged file", flipped, "inspect_uploaded_backup", kPassphrase, "备份文件已损坏或格式不对", 0},
        {"not a backup", "plain text, not age", "inspect_uploaded_backup", kPassphrase, "备份文件已损坏或格式不对", 0},
        {"restore with a wrong password", backup, "restore_uploaded_backup", "别的口令", "备份密码错误", 0},
        {"restore of a damaged file", flipped, "restore_uploaded_backup", kPassphrase, "备份文件已损坏或格式不对", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        upload(c.bytes);
        Reply reply = request(c.request, {{"passphrase", c.passphrase}});
        EXPECT_EQ(reply.ok, c.error == nullptr) << reply.json;
        if (c.error) {
            EXPECT_EQ(nlohmann::json::parse(reply.json), c.error);
        }
        EXPECT_EQ(open_uploads().size(), c.kept);
        EXPECT_EQ(named_files(), std::vector<std::string>{});
        // The document is done with it (cancel, another page): dropped.
        EXPECT_TRUE(request("upload_backup_discard").ok);
        EXPECT_EQ(open_uploads(), std::vector<std::string>{});
    }
    EXPECT_EQ(ok("get_contacts").size(), 1u);
}

TEST_F(BackupUploadTest, ARestoreDropsTheUpload) {
    upload(backup);
    ASSERT_TRUE(request("inspect_uploaded_backup", {{"passphrase", kPassphrase}}).ok);
    Reply reply = request("restore_uploaded_backup", {{"passphrase", kPassphrase}});
    ASSERT_TRUE(reply.ok) << reply.json;
    EXPECT_EQ(nlohmann::json::parse(reply.json)["contacts"], 1);
    EXPECT_EQ(open_uploads(), std::vector<std::string>{});
    EXPECT_EQ(named_files(), std::vector<std::string>{});
    // The restore locked the notebook; once unlocked, nothing is left to restore a second time.
    EXPECT_EQ(nlohmann::json::parse(request("restore_uploaded_backup", {{"passphrase", kPassphrase}}).json),
              "应用已锁定");
    ok("unlock", R"({"password":"主密码 one"})");
    EXPECT_EQ(nlohmann::json::parse(request("restore_uploaded_backup", {{"passphrase", kPassphrase}}).json),
              "请先选择备份文件");
}

TEST_F(BackupUploadTest, ANewUploadReplacesTheLastOne) {
    upload(backup);
    upload(backup);
    EXPECT_EQ(open_uploads().size(), 1u);
    EXPECT_TRUE(request("upload_backup_discard").ok);
    EXPECT_EQ(open_uploads(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kinloom::testing
