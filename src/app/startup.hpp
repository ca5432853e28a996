#pragma once
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "core/log_sink.hpp"
#include "core/startup.hpp"

namespace rk {

// The ProgramState of `data_folder` (create_program_state), once the work a
// crash or a kill cut short is finished or cleared away; what goes wrong on
// the way is told to `log`. The app, rk-invoke and the tests all open a
// library through here. The error is the fatal start-up message.
std::expected<std::unique_ptr<ProgramState>, std::string> open_program_state(const std::filesystem::path& data_folder,
                                                                             LogSink& log);

}  // namespace rk
