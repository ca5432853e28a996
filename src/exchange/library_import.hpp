#pragma once
// preview_library_import and import_library: reading a library archive, and
// replacing the library with it.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_writer.hpp"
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
// never committed.
void finish_interrupted_import(ProgramState& state);

// The part of a video path that groups the preview's samples: a drive and
// user folder (C:\Users\alice), a drive (D:), /home/bob or /Users/bob, or the
// first folder.
std::string path_root(std::string_view path);

// `path` with the import's rewriting applied: the user's rules one after
// the other, each working on what the one before wrote; then, in one pass,
// the exporting installation's card and thumbnail folders and data folder
// replaced by this one's (only when the manifest names an absolute data
// folder, POSIX or Windows). Plain text replacement, case-sensitive.
class PathRemapper {
public:
    PathRemapper(const std::vector<PathMapping>& mappings, const std::string& source_app_data_dir,
                 const std::string& data_folder);
    std::string operator()(std::string path) const;

private:
    std::string replace_source_folders(const std::string& path) const;

    std::vector<PathMapping> rules_;
    std::vector<PathMapping> source_folders_;  // the more specific first
    bool windows_source_ = false;
};

}  // namespace rk
