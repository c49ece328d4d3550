#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

// Where a download started by the document is saved. No GTK here.
namespace kinloom::host {

// The suggested name reduced to a plain file name: no directories, no
// control characters; "download" when nothing usable is left.
std::string safe_download_name(std::string_view suggested);

// The n-th candidate for `name`: n = 0 is the name itself, then
// "stem (1).ext", "stem (2).ext" and so on.
std::string numbered_name(std::string_view name, int n);

// Creates a new, empty file in `dir` for the download and returns its path.
// An existing file is never touched: the first free numbered name is taken,
// and taking it is atomic (O_EXCL), so two downloads never share a file.
std::expected<std::filesystem::path, std::string> reserve_download_file(const std::filesystem::path& dir,
                                                                        std::string_view suggested);

// The first free numbered name for `suggested` in `dir`, without making the
// file: for a writer that gives its file a name only once it is complete.
std::expected<std::filesystem::path, std::string> free_download_name(const std::filesystem::path& dir,
                                                                     std::string_view suggested);

}  // namespace kinloom::host
