#include "scanner/probe_commands.hpp"

#include <fmt/format.h>

#include <iostream>

#include "core/paths.hpp"
#include "library/statements.hpp"
#include "scanner/probes.hpp"
#include "scanner/thumbnails.hpp"

namespace rk {

namespace {

constexpr std::string_view kFfmpegRequired = "ffmpeg_path required";
constexpr std::string_view kAudio = "audio";

void say(std::string_view line) { std::cout << line << '\n' << std::flush; }

}  // namespace

std::expected<std::string, std::string> regenerate_thumbnail(const std::string& video_id, bool use_quad,
                                                             const std::optional<std::string>& ffmpeg_path,
                                                             const std::optional<std::string>& thumbnail_quality,
                                                             ProgramState& state) {
    // Without ffmpeg nothing could be made; answering success would tell the
    // page a thumbnail exists.
    if (!ffmpeg_path) return std::unexpected(std::string(kFfmpegRequired));
    say(fmt::format("Regenerating thumbnail for video_id: {}, use_quad (forced): {}", video_id, use_quad));
    struct Stored {
        std::string path;
        std::int64_t duration;
        std::string media_type;
    };
    auto db = state.db.lock();
    auto stored = db->query_row(
        "SELECT video_url, duration, media_type FROM videos WHERE id = ?1",
        [](const Statement& row) -> DbResult<Stored> {
            auto path = row.text(0);
            if (!path) return std::unexpected(path.error());
            auto duration = row.int64(1);
            if (!duration) return std::unexpected(duration.error());
            auto media_type = row.text(2);
            if (!media_type) return std::unexpected(media_type.error());
            return Stored{std::move(*path), *duration, std::move(*media_type)};
        },
        video_id);
    if (!stored) return std::unexpected(stored.error());
    if (auto plain = check_video_id_for_file_name(video_id); !plain) return std::unexpected(plain.error());
    if (auto folder = ensure_thumbnails_folder(state.data_folder); !folder) return std::unexpected(folder.error());
    const auto thumbnail = thumbnail_file(state.data_folder, video_id);

    std::int64_t duration = stored->duration;
    if (auto probed = get_duration(stored->path, ffmpeg_path); probed && *probed > 0) {
        duration = *probed;
        (void)db->execute("UPDATE videos SET duration = ?1 WHERE id = ?2", duration, video_id);
    }
    if (stored->media_type != kAudio) {
        if (auto probed = get_resolution(stored->path, ffmpeg_path); probed && !probed->empty())
            (void)db->execute("UPDATE videos SET resolution = ?1 WHERE id = ?2", *probed, video_id);
    }

    const auto settings = thumbnail_settings_for_quality(thumbnail_quality);
    say(fmt::format("Calling scanner::generate_thumbnail_with_mode with use_quad: {}...", use_quad));
    if (auto made = generate_thumbnail_with_mode(stored->path, thumbnail.string(), duration, use_quad, ffmpeg_path,
                                                 settings);
        !made)
        return std::unexpected(made.error());
    say("Thumbnail generated successfully.");

    std::string text = path_text(thumbnail);
    auto updated = db->execute("UPDATE videos SET thumbnail_url = ?1, custom_thumbnail = 0 WHERE id = ?2", text,
                               video_id);
    if (!updated) return std::unexpected(updated.error());
    return text;
}

std::expected<std::pair<std::int64_t, std::string>, std::string> refresh_video_metadata(
    const std::string& video_id, const std::optional<std::string>& ffmpeg_path, ProgramState& state) {
    if (!ffmpeg_path) return std::unexpected(std::string(kFfmpegRequired));
    struct Stored {
        std::string path;
        std::int64_t duration;
        std::string resolution;
        std::string media_type;
    };
    auto db = state.db.lock();
    auto stored = db->query_row(
        "SELECT video_url, duration, resolution, media_type FROM videos WHERE id = ?1",
        [](const Statement& row) -> DbResult<Stored> {
            auto path = row.text(0);
            if (!path) return std::unexpected(path.error());
            auto duration = row.int64(1);
            if (!duration) return std::unexpected(duration.error());
            // Older and imported rows hold NULL here; they are refreshed like
            // rows with no resolution yet.
            auto resolution = row.optional_text(2);
            if (!resolution) return std::unexpected(resolution.error());
            auto media_type = row.text(3);
            if (!media_type) return std::unexpected(media_type.error());
            return Stored{std::move(*path), *duration, resolution->value_or(""), std::move(*media_type)};
        },
        video_id);
    if (!stored) return std::unexpected(stored.error());

    std::pair<std::int64_t, std::string> answer{stored->duration, stored->resolution};
    if (auto probed = get_duration(stored->path, ffmpeg_path); probed && *probed >= 1 && *probed != stored->duration) {
        answer.first = *probed;
        (void)db->execute("UPDATE videos SET duration = ?1 WHERE id = ?2", *probed, video_id);
    }
    if (stored->media_type != kAudio) {
        if (auto probed = get_resolution(stored->path, ffmpeg_path);
            probed && !probed->empty() && *probed != stored->resolution) {
            answer.second = *probed;
            (void)db->execute("UPDATE videos SET resolution = ?1 WHERE id = ?2", *probed, video_id);
        }
    }
    return answer;
}

std::string probe_file_codec(const std::string& path, const std::optional<std::string>& ffmpeg_path) {
    return get_video_codec(path, ffmpeg_path).value_or("");
}

}  // namespace rk
