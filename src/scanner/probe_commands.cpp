/*
 * Probes one file on request, either to bring a stored record up to date or just to name its
 * codec. A refresh reads the row, runs the duration probe and, unless the record is audio, the
 * resolution probe, and writes back only values that differ. The library lock is taken once and
 * held from the read through both probes and updates, so other users of that lock wait while
 * ffprobe runs.
 */
#include "scanner/probe_commands.hpp"

#include "core/database.hpp"
#include "scanner/media_kinds.hpp"
#include "scanner/probes.hpp"

namespace rk {

std::expected<std::pair<std::int64_t, std::string>, std::string> refresh_video_metadata(
    const std::string& video_id, const std::optional<std::string>& ffmpeg_path, ProgramState& state) {
    // Refused before the lock is taken, so this answer never waits for the library.
    if (!ffmpeg_path) return std::unexpected(std::string(kFfmpegPathRequired));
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

    // The answer starts from the stored values, so a probe that fails or tells nothing leaves the
    // old value in it.
    std::pair<std::int64_t, std::string> answer{stored->duration, stored->resolution};
    // A duration below 1 counts as unknown: with 120 stored, a probe of 0 keeps 120, while 125
    // replaces it.
    if (auto probed = get_duration(stored->path, ffmpeg_path); probed && *probed >= 1 && *probed != stored->duration) {
        answer.first = *probed;
        (void)db->execute("UPDATE videos SET duration = ?1 WHERE id = ?2", *probed, video_id);
    }
    if (stored->media_type != kAudioKind) {
        if (auto probed = get_resolution(stored->path, ffmpeg_path);
            probed && !probed->empty() && *probed != stored->resolution) {
            answer.second = *probed;
            (void)db->execute("UPDATE videos SET resolution = ?1 WHERE id = ?2", *probed, video_id);
        }
    }
    return answer;
}

std::string probe_file_codec(const std::string& path, const std::optional<std::string>& ffmpeg_path) {
    // The reasons for a missing codec are already merged in get_video_codec, so "" does not tell a
    // refused path from a failed run.
    return get_video_codec(path, ffmpeg_path).value_or("");
}

}  // namespace rk
