// The headless runner: one reply line per input line, whatever the input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "support/temp_store.hpp"

namespace kinloom::testing {
namespace {

// Runs the command-line program as a separate process and checks its exit status, reply lines and
// error output. run_cmd passes input and output through files in the test's temporary directory
// and gathers the outcome in this struct.
struct RunResult {
    int status;
    std::vector<std::string> lines;
    std::string err;
};

RunResult run_cmd(const TempDir& dir, const std::string& db_path, const std::string& input) {
    std::string in = dir.file("in.txt"), out = dir.file("out.txt"), err = dir.file("err.txt");
    // The temporary stream closes at the end of the statement, so the input is completely written
    // before the program starts.
    std::ofstream(in, std::ios::binary) << input;
    std::string command =
        std::string(KINLOOM_CMD) + " '" + db_path + "' < '" + in + "' > '" + out + "' 2> '" + err + "'";
    int raw = std::system(command.c_str());
    // A run that did not exit normally becomes -1, which no real exit status can equal.
    RunResult run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, {}, {}};
    std::ifstream o(out);
    for (std::string line; std::getline(o, line);) run.lines.push_back(line);
    std::stringstream e;
    e << std::ifstream(err).rdbuf();
    run.err = e.str();
    return run;
}

TEST(RunnerTest, AnswersEveryLineAndKeepsGoing) {
    TempDir dir;
    std::string input =
        "{\"cmd\":\"check_has_master_password\"}\n"
        "not json\n"
        "[1,2]\n"
        "{\"args\":{}}\n"
        "{\"cmd\":\"get_settings\",\"args\":5}\n"
        "\n"
        "{\"cmd\":\"get_contacts\"}\n"
        "{\"cmd\":\"Lock\"}\n"
        "{\"cmd\":\"save_settings\",\"args\":{\"settings\":{\"auto_lock_minutes\":3,\"default_relation_type\":\"同事\"}"
        "}}\n"
        "{\"cmd\":\"get_settings\"}";  // no final line break
    RunResult run = run_cmd(dir, dir.file("k.db"), input);
    EXPECT_EQ(run.status, 0) << run.err;
    // The empty line and the unterminated last line each get a reply as well.
    ASSERT_EQ(run.lines.size(), 10u);
    EXPECT_EQ(run.lines[0], "{\"ok\":false}");
    // These are the non-JSON text, the array, the object without cmd, the non-object args and the
    // empty line.
    for (int i : {1, 2, 3, 4, 5}) {
        EXPECT_TRUE(run.lines[i].starts_with("{\"err\":")) << run.lines[i];
        EXPECT_TRUE(run.lines[i].ends_with(",\"kind\":\"invalid_args\"}")) << run.lines[i];
    }
    EXPECT_EQ(run.lines[6], "{\"err\":\"应用已锁定\",\"kind\":\"app_locked\"}");
    EXPECT_EQ(run.lines[7], "{\"err\":\"Command Lock not found\",\"kind\":\"unknown_command\"}");
    // Settings are saved only when unlocked.
    EXPECT_EQ(run.lines[8], "{\"err\":\"应用已锁定\",\"kind\":\"app_locked\"}");
    // Still the defaults, so the refused save changed nothing.
    EXPECT_EQ(run.lines[9], "{\"ok\":{\"auto_lock_minutes\":5,\"default_relation_type\":\"朋友\"}}");
}

TEST(RunnerTest, AFailingOpenIsFatalWithStatus101) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "a-folder");
    // A folder cannot be opened as a database, and the empty input leaves opening as the only
    // thing that can fail.
    RunResult run = run_cmd(dir, dir.file("a-folder"), "");
    EXPECT_EQ(run.status, 101);
    EXPECT_TRUE(run.err.starts_with("数据库初始化失败: Database(")) << run.err;
}

}  // namespace
}  // namespace kinloom::testing
