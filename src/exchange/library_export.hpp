#pragma once
// export_library: the whole library into one zip archive.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json_writer.hpp"
#include "core/program_state.hpp"
#include "exchange/manifest.hpp"

namespace rk {

struct ExportResult {
    std::uint32_t videos = 0;
    std::uint32_t tags = 0;
    std::uint32_t playlists = 0;
    std::uint32_t thumbnails_copied = 0;
    std::uint32_t bookmarks = 0;
    std::string output_path;
};

void write_json(JsonWriter& out, const ExportResult& result);

// Writes the manifest (rows of the six tables and `bookmarks`) and, with
// `include_thumbnails`, every file of the two image folders. The archive is
// built beside `output_path` and replaces it only when complete; the
// database lock is held throughout.
std::expected<ExportResult, std::string> export_library(const std::string& output_path, bool include_thumbnails,
                                                        std::optional<std::vector<BookmarkRow>> bookmarks,
                                                        ProgramState& state);

// Removes the temporary archive of an export that a crash or kill cut short,
// at start.
void remove_interrupted_export(const std::filesystem::path& data_folder);

}  // namespace rk
