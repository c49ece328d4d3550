/*
 * Plays the user at the keyboard of a real age process. run_age starts the program on a
 * pseudo-terminal, collects what it prints and types the passphrase when a new prompt stands at
 * the end of that text. The exchange ends when the terminal closes or stays silent for a minute;
 * the child is then reaped for its exit status.
 */
#include "age_tool.hpp"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kinloom::testing {

namespace {

constexpr const char* kAge = "/usr/bin/age";

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

bool have_age() { return ::access(kAge, X_OK) == 0; }

AgeRun run_age(const std::vector<std::string>& args, const std::string& passphrase) {
    AgeRun run;
    int master = -1;
    pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return run;
    if (pid == 0) {
        // The array needs a closing null pointer. execv returns only on failure, and the 127 that
        // follows then shows up as run.status.
        std::vector<char*> argv{const_cast<char*>(kAge)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(kAge, argv.data());
        ::_exit(127);
    }
    // Each prompt ends in "passphrase...: "; answer each one once.
    std::size_t answered = 0;
    while (true) {
        pollfd p{master, POLLIN, 0};
        int ready = ::poll(&p, 1, 60000);
        if (ready <= 0) break;
        char buf[4096];
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EIO once the child has closed the terminal
        run.transcript.append(buf, static_cast<std::size_t>(n));
        // Counting stops one prompt, read in pieces, from being answered twice: the first gives 1
        // > 0, a confirmation 2 > 1.
        std::size_t prompts = count(run.transcript, "passphrase");
        if (run.transcript.ends_with(": ") && prompts > answered) {
            answered = prompts;
            std::string line = passphrase + "\n";
            if (::write(master, line.data(), line.size()) < 0) break;
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace kinloom::testing
