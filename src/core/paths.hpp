#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace rk {

// The folder key of a media file, one rule for core and page: the path up to
// its last "/", and "/" for a file at the root. A path without "/" has no
// folder and gives "".
std::string folder_of_file(std::string_view path);

// Creates `folder` with every missing parent; an existing folder is no error.
// Fails as mkdir(2) fails: a file standing at the folder's place is EEXIST
// ("File exists"), where std::filesystem::create_directories says ENOTDIR.
std::error_code create_folders(const std::filesystem::path& folder);

// The system reads a path only up to its first NUL byte, so "<dir>/a\0x"
// would name "<dir>/a": a path holding a NUL names no file.
bool holds_nul(std::string_view path);

// A path given as text (by the page, or in an archive) as the core hands it
// to the system: one holding a NUL is taken as the empty path, which names
// nothing.
std::string path_from_text(std::string text);

// A path as the records store and the page receives it: its bytes as UTF-8,
// every invalid sequence replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

}  // namespace rk
