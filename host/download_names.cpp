/*
 * Turns a suggested download name into a path inside a given directory. The suggestion is first
 * cut down to one plain file name, then numbered variants from 0 to 9999 are tried in order until
 * one is free. One entry point claims the name by creating the file, the other only looks.
 */
#include "download_names.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kinloom::host {

std::string safe_download_name(std::string_view suggested) {
    std::size_t slash = suggested.find_last_of('/');
    if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
    std::string name;
    for (char c : suggested) {
        // Plain char may be signed; a UTF-8 byte such as 0xE5 would then be negative and be
        // dropped as a control character.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) continue;
        name.push_back(c);
    }
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // Nothing is left of "docs/", for example, and the dot names would mean a directory.
    if (name.empty() || name == "." || name == "..") return "download";
    // Leave room for " (NNNN)" within the usual 255-byte name limit.
    if (name.size() > 200) name.resize(200);
    return name;
}

std::string numbered_name(std::string_view name, int n) {
    if (n == 0) return std::string(name);
    // The number goes before the extension; a leading dot is not one.
    std::size_t dot = name.rfind('.');
    // With n = 1, "report.pdf" gives "report (1).pdf", "a.tar.gz" gives "a.tar (1).gz" and
    // ".profile" gives ".profile (1)".
    if (dot == std::string_view::npos || dot == 0) dot = name.size();
    std::string out(name.substr(0, dot));
    out += " (" + std::to_string(n) + ")";
    out += name.substr(dot);
    return out;
}

std::expected<std::filesystem::path, std::string> reserve_download_file(const std::filesystem::path& dir,
                                                                        std::string_view suggested) {
    const std::string name = safe_download_name(suggested);
    for (int n = 0; n < 10000; ++n) {
        std::filesystem::path candidate = dir / numbered_name(name, n);
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Only a taken name is worth another number; a missing directory would fail the same way
        // each time.
        if (errno != EEXIST) return std::unexpected(candidate.string() + ": " + std::strerror(errno));
    }
    return std::unexpected("no free file name for " + name + " in " + dir.string());
}

std::expected<std::filesystem::path, std::string> free_download_name(const std::filesystem::path& dir,
                                                                     std::string_view suggested) {
    const std::string name = safe_download_name(suggested);
    for (int n = 0; n < 10000; ++n) {
        std::filesystem::path candidate = dir / numbered_name(name, n);
        struct stat st {};
        // lstat looks at the entry itself, so a symlink whose target is gone still counts as
        // taken.
        if (::lstat(candidate.c_str(), &st) != 0) {
            if (errno == ENOENT) return candidate;
            return std::unexpected(candidate.string() + ": " + std::strerror(errno));
        }
    }
    return std::unexpected("no free file name for " + name + " in " + dir.string());
}

}  // namespace kinloom::host
