#pragma once
// Making library records' thumbnails again with ffmpeg: one record, or a
// batch whose records' tool runs go side by side while each record is
// settled on its turn exactly as the one-record command settles it.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/app_host.hpp"
#include "core/json_writer.hpp"
#include "core/program_state.hpp"

namespace rk {

// Makes the record's thumbnail again (replacing a custom one), storing the
// durations and resolutions the probes find on the way; answers the
// thumbnail's path text. Its steps are told to the host's console.
std::expected<std::string, std::string> regenerate_thumbnail(const std::string& video_id, bool use_quad,
                                                             const std::optional<std::string>& ffmpeg_path,
                                                             const std::optional<std::string>& thumbnail_quality,
                                                             ProgramState& state, AppHost& host);

// What regenerate_thumbnail answered for one record of a batch: its path
// text, or its rejection's message.
struct RegenerationOutcome {
    std::string video_id;
    std::expected<std::string, std::string> path;
};
void write_json(JsonWriter& out, const RegenerationOutcome& outcome);

// regenerate_thumbnail for each id, in order, each turn holding the library
// lock as that command does: the tool runs of up to tool_run_slots() records
// go at once, and each record's outcome is stored, printed and sent as
// "thumbnail-regenerated" on its turn. Answers the outcomes in the order of
// the ids; once the host is closing, the records whose turn had not come
// answer kClosingMessage.
std::vector<RegenerationOutcome> regenerate_thumbnails(const std::vector<std::string>& video_ids, bool use_quad,
                                                       const std::optional<std::string>& ffmpeg_path,
                                                       const std::optional<std::string>& thumbnail_quality,
                                                       ProgramState& state, AppHost& host);

}  // namespace rk
