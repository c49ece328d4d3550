// backup_store on the encrypted store against its floor: VACUUM INTO of the
// same notebook in a plain file (the way before encryption) plus the
// standard `age -p` encrypting that copy (age reads the passphrase from its
// terminal, so it runs on a pseudo-terminal). Real time, since both wait for
// the disk; the two alternate so that background load hits both alike.
//
//   backup_bench STORE [--runs=N]
// prints "backup_store real <ms> floor <ms> (vacuum <ms> + age <ms>)", medians.

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "commands/backup.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// The text also goes through age's terminal, where it contains the very word that age_encrypt
// counts in the output.
constexpr const char* kPassphrase = "benchmark backup passphrase";

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes its own copy, so sorting leaves the caller's vector in run order. Needs at least one
// value. An even count averages the two middle ones: 10, 1, 3, 2 sorts to 1, 2, 3, 10 and gives
// 2.5.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "backup_bench: %s\n", what.c_str());
    std::exit(1);
}

// `age -p -o out in`, typing the passphrase at both prompts.
void age_encrypt(const std::string& in, const std::string& out) {
    // forkpty makes the pseudo-terminal the child's controlling terminal, so a program that opens
    // its terminal for the passphrase reaches this master end.
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) fail("forkpty failed");
    if (pid == 0) {
        ::execl("/usr/bin/age", "age", "-p", "-o", out.c_str(), in.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Everything read so far is kept, because a prompt may arrive split over several reads; it
    // also becomes the text of the error message.
    std::string seen;
    int answered = 0;
    while (true) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 600000) <= 0) break;
        char buf[512];
        ssize_t n = ::read(master, buf, sizeof buf);
        // On Linux the master end reports an error, not end of file, once the child has closed its
        // side, so a negative count is a normal finish too. The exit status below decides success.
        if (n <= 0) break;
        seen.append(buf, static_cast<std::size_t>(n));
        int prompts = 0;
        for (std::size_t at = seen.find("passphrase"); at != std::string::npos; at = seen.find("passphrase", at + 1))
            ++prompts;
        // The trailing ": " shows that age is waiting. Setting answered to the count keeps one
        // prompt from being answered twice: the first prompt gives 1 > 0, the second 2 > 1.
        if (seen.ends_with(": ") && prompts > answered) {
            answered = prompts;
            std::string line = std::string(kPassphrase) + "\n";
            if (::write(master, line.data(), line.size()) < 0) break;
        }
    }
    ::close(master);
    // The master is closed before this wait, so a child still reading its terminal gets a hang-up
    // instead of leaving both sides waiting.
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("age -p failed: " + seen);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) fail("usage: backup_bench STORE [--runs=N]");
    int runs = 5;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a.starts_with("--runs=")) runs = std::atoi(a.c_str() + 7);
    }
    const fs::path dir = fs::temp_directory_path() / ("kinloom-backup-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string store = (dir / "kinloom.db").string();
    fs::copy_file(argv[1], store);
    // The floor is today's way on the plain notebook: VACUUM INTO, then age.
    const std::string plain_store = (dir / "plain.db").string();
    fs::copy_file(argv[1], plain_store);
    sqlite3* plain = nullptr;
    if (sqlite3_open_v2(plain_store.c_str(), &plain, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        fail("cannot open the plain copy");

    std::array<std::uint8_t, 32> key{};
    auto db = kinloom::Database::open(store, key);  // encrypted on opening
    if (!db) fail(db.error().message());
    kinloom::AppState state(std::move(*db));

    std::vector<double> value, floor, vacuum, age;
    for (int i = 0; i < runs + 1; ++i) {
        const std::string sealed = (dir / "backup.age").string();
        const std::string copy = (dir / "copy.db").string();
        const std::string copy_sealed = (dir / "copy.age").string();
        fs::remove(sealed), fs::remove(copy), fs::remove(copy_sealed);

        auto start = Clock::now();
        if (auto ok = kinloom::commands::backup_store(state, sealed, kPassphrase); !ok) fail(ok.error().message());
        const double backup_ms = ms_since(start);

        start = Clock::now();
        const std::string sql = "VACUUM INTO '" + copy + "'";
        const int vacuumed = sqlite3_exec(plain, sql.c_str(), nullptr, nullptr, nullptr);
        if (vacuumed != SQLITE_OK) fail("VACUUM INTO failed");
        const double vacuum_ms = ms_since(start);
        start = Clock::now();
        age_encrypt(copy, copy_sealed);
        const double age_ms = ms_since(start);

        if (i == 0) continue;  // warm-up: page cache and first-touch costs
        value.push_back(backup_ms);
        vacuum.push_back(vacuum_ms);
        age.push_back(age_ms);
        floor.push_back(vacuum_ms + age_ms);
    }
    sqlite3_close(plain);
    fs::remove_all(dir);
    std::printf("backup_store real %.3f floor %.3f (vacuum %.3f + age %.3f)\n", median(value), median(floor),
                median(vacuum), median(age));
    return 0;
}
