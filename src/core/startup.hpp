#pragma once
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "core/log_sink.hpp"
#include "core/program_state.hpp"

namespace rk {

// Creates the data folder, opens the library and builds the one
// ProgramState. The error is the fatal start-up message.
std::expected<std::unique_ptr<ProgramState>, std::string> create_program_state(const std::filesystem::path& data_folder,
                                                                               LogSink& log);

// Exit status of every fatal start-up failure.
inline constexpr int kFatalStartupStatus = 101;

}  // namespace rk
