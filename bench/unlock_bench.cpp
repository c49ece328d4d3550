// Unlock against its floor: two bare libargon2 evaluations with the vault's
// parameters. Steady state (one long-running process) through Google
// Benchmark, and the first unlock of a fresh process, measured in child
// processes, against two bare evaluations in a fresh process.
//
//   unlock_bench [--benchmark_* flags] [--fresh_runs=N] [--pairs=N]

#include <argon2.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "bridge.hpp"
#include "commands/commands.hpp"
#include "vault/age.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Real time suffers from whatever else the machine runs; CPU time of the
// one working thread much less so. Both are reported.
struct Times {
    double real_ms = 0;
    double cpu_ms = 0;
};

// Counts only the calling thread, so work handed to another thread would not show. Only the
// difference between two readings means anything.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Parent and child processes both use this constant, so it never travels on the command line. It
// is pasted unescaped into JSON in main, so it must hold no quote or backslash.
constexpr const char* kPassword = "benchmark password 基准";

// Two passes over 19456 KiB with one lane, giving 32 bytes. These numbers have to follow the
// vault's parameters, or every ratio compares different work. The returned sum gives callers a
// value to hand to DoNotOptimize.
double two_bare_evaluations() {
    static const std::uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::uint8_t out[32];
    const std::size_t len = std::char_traits<char>::length(kPassword);
    double sink = 0;
    for (int i = 0; i < 2; ++i) {
        if (argon2id_hash_raw(2, 19456, 1, kPassword, len, salt, sizeof salt, out, sizeof out) != ARGON2_OK)
            std::abort();
        sink += out[0];
    }
    return sink;
}

std::unique_ptr<kinloom::AppState> open_store(const std::string& path) {
    auto db = kinloom::Database::open(path);
    if (!db) {
        std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), db.error().message().c_str());
        std::exit(1);
    }
    return std::make_unique<kinloom::AppState>(std::move(*db));
}

void must(const kinloom::Status& status) {
    if (!status) {
        std::fprintf(stderr, "%s\n", status.error().message().c_str());
        std::exit(1);
    }
}

// Child: one measured operation in a process that has done nothing else.
int fresh_child(const std::string& what, const std::string& path) {
    // Opened before the clocks start, so the figure covers the unlock alone. The bare case opens
    // no store at all.
    std::unique_ptr<kinloom::AppState> state;
    if (what == "unlock") state = open_store(path);
    const auto start = Clock::now();
    const double cpu_start = thread_cpu_ms();
    if (what == "unlock") {
        must(kinloom::commands::unlock(*state, kPassword));
    } else {
        benchmark::DoNotOptimize(two_bare_evaluations());
    }
    const double cpu = thread_cpu_ms() - cpu_start;
    const double real = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // run_child reads exactly these two numbers from the start of stdout, real time first, so
    // nothing else may be printed before them.
    std::printf("%.6f %.6f\n", real, cpu);
    return 0;
}

// Runs this same binary through the shell; the single quotes keep spaces in the paths intact. The
// child counts as failed if it does not start, does not print two numbers or exits with a nonzero
// status, and the benchmark then stops.
Times run_child(const std::string& self, const std::string& what, const std::string& path) {
    const std::string cmd = "'" + self + "' --fresh-child " + what + " '" + path + "'";
    FILE* pipe = popen(cmd.c_str(), "r");
    Times t;
    if (!pipe || std::fscanf(pipe, "%lf %lf", &t.real_ms, &t.cpu_ms) != 2 || pclose(pipe) != 0) {
        std::fprintf(stderr, "fresh child failed: %s\n", cmd.c_str());
        std::exit(1);
    }
    return t;
}

// Takes a copy because it sorts. An even count averages the middle two: 1, 2, 3, 10 gives 2.5. The
// list must not be empty, which the callers ensure.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Keeps each benchmark's median real time (or its single run) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour is used only when stdout is a terminal, so redirected output holds no escape codes.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    // Keyed by the bare function name, without the suffixes the library adds for settings such as
    // the minimum time. main looks results up under the names it registered.
    std::map<std::string, Times> ms;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // A failed run leaves no entry, which is why main checks for each name before using
            // it.
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            const Times value{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};  // in the run's unit: ms
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                ms[name] = value;
                medians_.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians_.contains(name)) {
                ms[name] = value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before the benchmark library sees the arguments, since it would reject this flag.
    if (argc == 4 && std::string(argv[1]) == "--fresh-child") return fresh_child(argv[2], argv[3]);

    int fresh_runs = 7;
    int pairs = 21;
    // Collects everything except the two flags handled here, which ReportUnrecognizedArguments
    // would otherwise refuse.
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.starts_with("--fresh_runs=")) {
            // 13 is the length of "--fresh_runs=", as 8 below is that of "--pairs=". Text that is
            // not a number gives 0, which turns that measurement off.
            fresh_runs = std::atoi(a.c_str() + 13);
        } else if (a.starts_with("--pairs=")) {
            pairs = std::atoi(a.c_str() + 8);
        } else {
            args.push_back(argv[i]);
        }
    }
    int bench_argc = static_cast<int>(args.size());
    benchmark::Initialize(&bench_argc, args.data());
    if (benchmark::ReportUnrecognizedArguments(bench_argc, args.data())) return 1;

    const auto dir = std::filesystem::temp_directory_path() / ("kinloom-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "kinloom.db").string();
    auto state = open_store(path);
    must(kinloom::commands::setup_master_password(*state, kPassword));
    // Every measured unlock has to start from a locked state, here and after each unlock below.
    state->lock();

    // Fresh processes first, alternating, so background load hits both alike.
    Times fresh_unlock, fresh_bare;
    if (fresh_runs > 0) {
        // Gives the binary's full path whatever the current directory and however the program was
        // called.
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<double> unlock_real, unlock_cpu, bare_real, bare_cpu;
        for (int i = 0; i < fresh_runs; ++i) {
            const Times u = run_child(self, "unlock", path);
            const Times b = run_child(self, "bare", path);
            unlock_real.push_back(u.real_ms), unlock_cpu.push_back(u.cpu_ms);
            bare_real.push_back(b.real_ms), bare_cpu.push_back(b.cpu_ms);
        }
        // Real and CPU medians are taken separately, so the two may come from different runs.
        fresh_unlock = {median(unlock_real), median(unlock_cpu)};
        fresh_bare = {median(bare_real), median(bare_cpu)};
    }

    // Steady state, paired: unlock and the bare floor back to back, so a
    // change in background load hits both sides of each ratio alike.
    std::vector<double> pair_real, pair_cpu;
    // The real clock is read outside the CPU clock on both sides, so reading them costs each side
    // the same. Locking falls between t1 and t2 and is counted in neither.
    for (int i = 0; i < pairs; ++i) {
        auto t0 = Clock::now();
        double c0 = thread_cpu_ms();
        must(kinloom::commands::unlock(*state, kPassword));
        double c1 = thread_cpu_ms();
        auto t1 = Clock::now();
        state->lock();
        auto t2 = Clock::now();
        double c2 = thread_cpu_ms();
        benchmark::DoNotOptimize(two_bare_evaluations());
        double c3 = thread_cpu_ms();
        auto t3 = Clock::now();
        // The default 21 pairs therefore leave 20 ratios, and --pairs=1 leaves none.
        if (i == 0) continue;  // warm-up
        // One ratio per pair: 52 ms against 50 ms gives 1.04. The median is taken over these
        // ratios, not over the times.
        pair_real.push_back(std::chrono::duration<double>(t1 - t0).count() /
                            std::chrono::duration<double>(t3 - t2).count());
        pair_cpu.push_back((c1 - c0) / (c3 - c2));
    }

    const std::string args_json = std::string(R"({"password":")") + kPassword + R"("})";
    std::vector<benchmark::internal::Benchmark*> registered;
    registered.push_back(benchmark::RegisterBenchmark("argon2id_hash_raw_x2", [](benchmark::State& s) {
        for (auto _ : s) benchmark::DoNotOptimize(two_bare_evaluations());
    }));
    // Locking is inside the timed loop here, unlike in the paired loop above. The lambdas hold
    // references to main's locals, so the benchmarks must run before those go away.
    registered.push_back(benchmark::RegisterBenchmark("unlock_commands", [&](benchmark::State& s) {
        for (auto _ : s) {
            must(kinloom::commands::unlock(*state, kPassword));
            state->lock();
        }
    }));
    registered.push_back(benchmark::RegisterBenchmark("unlock_invoke", [&](benchmark::State& s) {
        for (auto _ : s) {
            auto reply = kinloom::invoke(*state, "unlock", args_json);
            // Marks the run as failed, and RatioReporter then keeps it out of the ratios.
            if (!reply.ok) s.SkipWithError(reply.json.c_str());
            state->lock();
        }
    }));
    // Opening a backup: its work factor is chosen to cost about one unlock.
    const std::string tiny = (dir / "tiny.age").string();
    {
        // The plaintext is empty, so opening the file later costs little beyond deriving the key
        // from the password.
        int in = open("/dev/null", O_RDONLY);
        int out = open(tiny.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (!kinloom::vault::age::encrypt(in, out, kPassword)) std::abort();
        close(in), close(out);
    }
    registered.push_back(benchmark::RegisterBenchmark("open_backup", [&](benchmark::State& s) {
        for (auto _ : s) {
            int in = open(tiny.c_str(), O_RDONLY);
            int out = open("/dev/null", O_WRONLY);
            if (!kinloom::vault::age::decrypt(in, out, kPassword)) s.SkipWithError("decrypt failed");
            close(in), close(out);
        }
    }));
    // The reporter stores times in the run's own unit and they are printed as ms, so the unit must
    // stay milliseconds. Five repetitions are what produce the median it looks for.
    for (auto* b : registered) b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Closes the database before its directory is deleted. The registered lambdas refer to this
    // state, so nothing may run them afterwards.
    state.reset();
    std::filesystem::remove_all(dir);

    auto line = [](const char* what, const Times& a, const Times& b) {
        std::printf("%-58s real %7.2f / %7.2f ms = %.3f   cpu %7.2f / %7.2f ms = %.3f\n", what, a.real_ms, b.real_ms,
                    a.real_ms / b.real_ms, a.cpu_ms, b.cpu_ms, a.cpu_ms / b.cpu_ms);
    };
    std::printf("\nratios against two bare argon2id_hash_raw evaluations (medians)\n");
    const auto& ms = reporter.ms;
    // A --benchmark_filter can leave any of these out, so each line is printed only when both of
    // its sides were measured.
    if (ms.contains("argon2id_hash_raw_x2")) {
        const Times floor = ms.at("argon2id_hash_raw_x2");
        if (ms.contains("unlock_commands")) line("steady: commands::unlock / bare", ms.at("unlock_commands"), floor);
        if (ms.contains("unlock_invoke")) line("steady: invoke(\"unlock\") / bare", ms.at("unlock_invoke"), floor);
        // The base here is the unlock, not the bare evaluations.
        if (ms.contains("open_backup") && ms.contains("unlock_commands"))
            line("steady: open a backup (age, scrypt) / commands::unlock", ms.at("open_backup"),
                 ms.at("unlock_commands"));
        // fresh_bare stays zero when no fresh runs were asked for, and dividing by it would give
        // no usable ratio.
        if (fresh_runs > 0 && ms.contains("unlock_commands"))
            line("steady commands::unlock / fresh-process bare", ms.at("unlock_commands"), fresh_bare);
    }
    if (!pair_cpu.empty())
        std::printf("%-58s real %.3f   cpu %.3f\n", "steady, paired: median of unlock / bare per pair",
                    median(pair_real), median(pair_cpu));
    if (fresh_runs > 0) line("fresh process: first unlock / bare (each its own process)", fresh_unlock, fresh_bare);
    return 0;
}
