#pragma once
// preview_library_import and import_library: reading a library archive, and
// replacing the library with it.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "core/json_writer.hpp"
#include "core/log_sink.hpp"
#include "core/program_state.hpp"
#include "exchange/manifest.hpp"

namespace rk {

struct ImportPreview {
    std::uint32_t version = 0;
    std::string exported_at;
    std::string source_app_data_dir;
    std::uint32_t videos = 0;
    std::uint32_t tags = 0;
    std::uint32_t playlists = 0;
    std::vector<std::string> sample_video_paths;  // one per path root, in manifest order
};

struct ImportResult {
    std::uint32_t videos_added = 0;
    std::uint32_t videos_skipped = 0;
    std::uint32_t tags_added = 0;
    std::uint32_t tags_skipped = 0;
    std::uint32_t playlists_added = 0;
    std::uint32_t thumbnails_copied = 0;
    std::vector<BookmarkRow> bookmarks;
};

void write_json(JsonWriter& out, const ImportPreview& preview);
void write_json(JsonWriter& out, const ImportResult& result);

std::expected<ImportPreview, std::string> preview_library_import(const std::string& input_path);

// Extracts the images into fresh folders, then, under the lock, backs the
// database up and replaces its six tables in one transaction; the image
// folders are swapped in only after the commit, so a failed import leaves
// the library and its images as they were.
std::expected<ImportResult, std::string> import_library(const std::string& input_path,
                                                        const std::vector<PathMapping>& path_mappings,
                                                        ProgramState& state);

// At start: finishes the image swap of an import whose rows were committed
// when it was cut short, and removes the staging folders of imports that
// never committed. A swap that fails again is told to `log`.
void finish_interrupted_import(ProgramState& state, LogSink& log);

}  // namespace rk
