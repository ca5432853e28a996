#pragma once
// Whole-file reading and writing with the system's error text
// ("... (os error N)") as the failure.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace rk {

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path);

// Creates the file or empties an existing one, then writes `bytes`. A failure
// part way leaves what was written.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace rk
