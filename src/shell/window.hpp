#pragma once
// The one window "main": its web view, the web view's hardening and the order
// in which the shell starts.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/log_sink.hpp"
#include "core/program_state.hpp"

namespace rk::shell {

struct ShellOptions {
    bool automation = false;  // driven by WebDriver: test hooks and an automation-controlled web view
    bool devtools = false;    // web inspector and console output, for debugging the page
};

// Reads --automation; REELKEEP_DEVTOOLS=1 in the environment turns devtools on.
ShellOptions shell_options(int argc, char** argv);

// Opens the library once the window exists, telling its start-up lines to
// the window's console; the error is the fatal message.
using StartupHook = std::function<std::expected<std::unique_ptr<ProgramState>, std::string>(LogSink&)>;

// Creates the window with its web view on the page, runs `setup_hook`, then
// serves until the window closes. Gives the process exit status.
int run_main_window(const ShellOptions& options, const std::filesystem::path& data_folder, StartupHook setup_hook);

}  // namespace rk::shell
