#pragma once

#include <string>
#include <vector>

// Runs Debian's `age` as the independent reader and writer of our files. age
// reads passphrases from its terminal only, so it runs on a pseudo-terminal
// and we type the passphrase at each prompt.
namespace kinloom::testing {

struct AgeRun {
    int status = -1;         // exit status; -1 when it did not exit normally
    std::string transcript;  // what it printed on the terminal
};

// True when the `age` program is installed.
bool have_age();

// `age <args...>`, answering every passphrase prompt with `passphrase`.
AgeRun run_age(const std::vector<std::string>& args, const std::string& passphrase);

}  // namespace kinloom::testing
