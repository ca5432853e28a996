#pragma once
// Renaming a record's file, and finishing a rename that a crash cut short.
#include <expected>
#include <string>

#include "core/app_host.hpp"
#include "core/log_sink.hpp"
#include "core/program_state.hpp"

namespace rk {

// Gives the record a new title and its file the matching name in the same
// folder, keeping the extension; answers the new path.
std::expected<std::string, std::string> rename_video(const std::string& video_id, const std::string& new_name,
                                                     ProgramState& state, AppHost& host);
// Finishes a rename that a crash cut short between moving the file and
// storing its new path; called once at start-up. What it must leave for the
// next start is told to `log`.
void finish_interrupted_rename(ProgramState& state, LogSink& log);

}  // namespace rk
