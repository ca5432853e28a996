#pragma once
// The library archive's manifest "rkp_export.json": the whole library
// database plus the page's scene bookmarks, as one JSON document.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

inline constexpr std::uint32_t kExportManifestVersion = 1;
inline constexpr std::string_view kManifestEntryName = "rkp_export.json";

struct VideoRow {
    std::string id;
    std::string title;
    std::int64_t duration = 0;
    std::string thumbnail_url;
    std::string video_url;
    std::string created_at;
    std::int32_t rating = 0;
    std::optional<std::string> resolution;
    std::optional<std::int64_t> file_size;
    std::string media_type;
    std::optional<std::string> artist;
    std::optional<std::string> album;
    bool needs_external_player = false;
    bool custom_thumbnail = false;
    bool operator==(const VideoRow&) const = default;
};

struct TagRow {
    std::string id;
    std::string name;
    std::string category;
    std::optional<std::string> representative_thumbnail;
    bool operator==(const TagRow&) const = default;
};

struct VideoTagPair {
    std::string video_id;
    std::string tag_id;
    bool operator==(const VideoTagPair&) const = default;
};

struct PlaylistRow {
    std::string id;
    std::string name;
    std::string created_at;
    bool operator==(const PlaylistRow&) const = default;
};

struct PlaylistVideoRow {
    std::string playlist_id;
    std::string video_id;
    std::int64_t position = 0;
    bool operator==(const PlaylistVideoRow&) const = default;
};

struct FolderThumbRow {
    std::string folder_path;
    std::string thumbnail_path;
    bool operator==(const FolderThumbRow&) const = default;
};

// A scene bookmark the page keeps in browser storage, carried through the
// archive.
struct BookmarkRow {
    std::string video_id;
    std::string bookmark_id;
    double time = 0.0;
    std::string thumbnail;
    bool operator==(const BookmarkRow&) const = default;
};

// One path rewriting rule of the import: every `from` becomes `to`.
struct PathMapping {
    std::string from;
    std::string to;
    bool operator==(const PathMapping&) const = default;
};

struct LibraryExport {
    std::uint32_t version = kExportManifestVersion;
    std::string exported_at;
    std::string source_app_data_dir;
    std::vector<VideoRow> videos;
    std::vector<TagRow> tags;
    std::vector<VideoTagPair> video_tags;
    std::vector<PlaylistRow> playlists;
    std::vector<PlaylistVideoRow> playlist_videos;
    std::vector<FolderThumbRow> folder_thumbnails;
    std::vector<BookmarkRow> bookmarks;
    bool operator==(const LibraryExport&) const = default;
};

// The manifest text: two-space indentation, keys in record order, every key
// written (none as null), nothing after the closing brace.
std::string serialize_library_export(const LibraryExport& document);

}  // namespace rk
