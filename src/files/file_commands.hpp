#pragma once
// The small commands that touch the file system, the file manager or the
// window: none of them uses the library database.
#include <cstdint>
#include <expected>
#include <string>

#include "core/app_host.hpp"
#include "core/program_state.hpp"

namespace rk {

// Shows the file selected in the file manager; answers null whatever happens.
// The file manager's failures, here and below, go to the host's console.
std::expected<void, std::string> open_folder(const std::string& path, AppHost& host);
bool path_exists(const std::string& path);
// A regular file (links followed) with an execute bit set: what a tool path
// may name on this system, where programs carry no ".exe".
bool is_executable_file(const std::string& path);
std::expected<void, std::string> open_app_data_dir(ProgramState& state, AppHost& host);
std::expected<std::uint64_t, std::string> get_app_data_free_space(ProgramState& state);
// Only the exact text "dark" gives the dark theme.
std::expected<void, std::string> set_window_theme(const std::string& theme, AppHost& host);

}  // namespace rk
