#pragma once
// The missing-file check: which records' files, and which of their folders,
// are gone.
#include <string>
#include <vector>

#include "core/database.hpp"
#include "core/json_writer.hpp"
#include "core/program_state.hpp"

namespace rk {

// Result of check_missing_paths; its JSON keys are snake_case.
struct MissingPaths {
    std::vector<std::string> missing_video_ids;
    std::vector<std::string> missing_folder_paths;
};
void write_json(JsonWriter& out, const MissingPaths& missing);

DbResult<MissingPaths> check_missing_paths(ProgramState& state);

}  // namespace rk
