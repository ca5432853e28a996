#pragma once
// Thumbnail files of video records ("thumbnails/<id>.webp" under the data
// folder), their size presets, and making them with ffmpeg.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log_sink.hpp"

namespace rk {

struct ThumbnailSettings {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t tile_width;
    std::uint32_t tile_height;
    std::uint32_t quality;  // ffmpeg's -q:v, 0..100
};

// The page makes thumbnails of the same sizes: both sides' tests read ui/src/lib/thumbnail-presets.cases.json.
inline constexpr ThumbnailSettings kHighThumbnails{640, 360, 320, 180, 70};
inline constexpr ThumbnailSettings kLowThumbnails{320, 180, 160, 90, 85};
inline constexpr ThumbnailSettings kMidThumbnails{480, 272, 240, 136, 70};

// The preset named by a thumbnailQuality argument: "high" or "low" after
// lower-casing (not trimmed), anything else and none "mid".
ThumbnailSettings thumbnail_settings_for_quality(const std::optional<std::string>& quality);

// Refuses a video id that is not a plain file name (empty, "." or "..",
// only dots, or holding "/", "\", ":" or NUL), before any file name is built
// from it: nothing may be written or removed outside thumbnails/.
std::expected<void, std::string> check_video_id_for_file_name(std::string_view video_id);

// The thumbnails folder of `data_folder` (kThumbnailFolder), and the thumbnail file of a record
// in it. Only for ids that passed the check above (or that the core made).
std::filesystem::path thumbnails_folder(const std::filesystem::path& data_folder);
std::filesystem::path thumbnail_file(const std::filesystem::path& data_folder, std::string_view video_id);

// Creates the thumbnails folder when nothing of that name exists; the error
// is the system's text alone.
std::expected<void, std::string> ensure_thumbnails_folder(const std::filesystem::path& data_folder);

// The diagnostic line each thumbnail tells `log`'s standard output, on its
// turn: batches make thumbnails side by side, so the making is silent.
void say_thumbnail_generation(LogSink& log, bool use_quad, const ThumbnailSettings& settings);

// Makes the thumbnail of `input` at `output`: one frame at 0 s, or with
// `use_quad` a 2x2 grid of frames near 20/45/70/90 % (one frame for clips
// under 4 s). ffmpeg writes a temporary file beside `output`, which replaces
// `output` only when the run succeeded and wrote a WebP image: a failed run
// leaves the previous image as it was. Without an ffmpeg path nothing runs
// and the answer is success.
std::expected<void, std::string> make_thumbnail_with_mode(const std::string& input, const std::string& output,
                                                          std::int64_t duration, bool use_quad,
                                                          const std::optional<std::string>& ffmpeg_path,
                                                          const ThumbnailSettings& settings);

// The making in two steps, for a batch whose tools run ahead of a record's
// turn: the image is made beside its place under an unfinished name (none
// without an ffmpeg path, which is no failure), and on the record's turn put
// there, or dropped. An unfinished image that a crash leaves behind is
// removed at the next start.
struct StagedThumbnail {
    std::filesystem::path image;
    std::filesystem::path target;
};
using StagedThumbnailResult = std::expected<std::optional<StagedThumbnail>, std::string>;
StagedThumbnailResult stage_thumbnail_with_mode(const std::string& input, const std::string& output,
                                                std::int64_t duration, bool use_quad,
                                                const std::optional<std::string>& ffmpeg_path,
                                                const ThumbnailSettings& settings);
// The staging's failure, or the image put in its place (nothing to do for
// none); an image that cannot be put there is dropped.
std::expected<void, std::string> place_thumbnail(const StagedThumbnailResult& staged);
void drop_thumbnail(const StagedThumbnailResult& staged);

// The ffmpeg argument lists, for the generator and its tests; `output` is
// the file ffmpeg writes.
namespace thumbnail_args {
std::vector<std::string> single_frame(const std::string& input, const std::string& output,
                                      const ThumbnailSettings& settings);
std::vector<std::string> short_clip(const std::string& input, const std::string& output,
                                    const ThumbnailSettings& settings);
std::vector<std::string> quad(const std::vector<std::string>& seek_times, const std::string& input,
                              const std::string& output, const ThumbnailSettings& settings);
// The four seek times of a quad thumbnail, from the key frames found or,
// with fewer than four, from the duration.
std::vector<std::string> quad_seek_times(const std::vector<double>& keyframes, std::int64_t duration);
}  // namespace thumbnail_args

}  // namespace rk
