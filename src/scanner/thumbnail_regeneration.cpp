#include "scanner/thumbnail_regeneration.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <unordered_set>

#include "core/database.hpp"
#include "core/events.hpp"
#include "core/paths.hpp"
#include "scanner/media_kinds.hpp"
#include "scanner/probes.hpp"
#include "scanner/runs_ahead.hpp"
#include "scanner/thumbnails.hpp"

namespace rk {

namespace {

// How the thumbnails of one call are made, and where their lines go.
struct Making {
    bool use_quad;
    const std::optional<std::string>& ffmpeg_path;
    ThumbnailSettings settings;
    LogSink& log;
};

void say_start(const Making& making, const std::string& video_id) {
    making.log.out(
        fmt::format("Regenerating thumbnail for video_id: {}, use_quad (forced): {}", video_id, making.use_quad));
}

// A record whose thumbnail can be made: its media file as stored, and the
// thumbnail file it gets.
struct Target {
    std::string video_id;
    std::string path;
    std::int64_t duration = 0;
    std::string media_type;
    std::filesystem::path thumbnail;
};

// Read under the library lock; refused as the one-record command refuses.
std::expected<Target, std::string> read_target(Database& db, const std::string& video_id,
                                               const std::filesystem::path& data_folder) {
    auto stored = db.query_row(
        "SELECT video_url, duration, media_type FROM videos WHERE id = ?1",
        [&](const Statement& row) -> DbResult<Target> {
            auto path = row.text(0);
            if (!path) return std::unexpected(path.error());
            auto duration = row.int64(1);
            if (!duration) return std::unexpected(duration.error());
            auto media_type = row.text(2);
            if (!media_type) return std::unexpected(media_type.error());
            return Target{video_id, std::move(*path), *duration, std::move(*media_type), {}};
        },
        video_id);
    if (!stored) return std::unexpected(stored.error());
    if (auto plain = check_video_id_for_file_name(video_id); !plain) return std::unexpected(plain.error());
    if (auto folder = ensure_thumbnails_folder(data_folder); !folder) return std::unexpected(folder.error());
    stored->thumbnail = thumbnail_file(data_folder, video_id);
    return std::move(*stored);
}

// What the tool runs of one record found; they touch no library row and
// leave the thumbnail beside its place, so several records' runs may go at
// once, ahead of their turns.
struct Findings {
    std::optional<std::int64_t> duration;   // a probed one above 0
    std::optional<std::string> resolution;  // a probed non-empty one
    StagedThumbnailResult made;

    void drop() const { drop_thumbnail(made); }
};

Findings run_tools(const Target& target, const Making& making) {
    Findings found;
    if (auto probed = get_duration(target.path, making.ffmpeg_path); probed && *probed > 0) found.duration = *probed;
    if (target.media_type != kAudioKind) {
        if (auto probed = get_resolution(target.path, making.ffmpeg_path); probed && !probed->empty())
            found.resolution = std::move(*probed);
    }
    found.made =
        stage_thumbnail_with_mode(target.path, target.thumbnail.string(), found.duration.value_or(target.duration),
                                  making.use_quad, making.ffmpeg_path, making.settings);
    return found;
}

// Stores what the runs found and prints the record's lines; a probed value
// is kept even when the thumbnail failed.
std::expected<std::string, std::string> settle(Database& db, const Target& target, const Findings& found,
                                               const Making& making) {
    if (found.duration)
        (void)db.execute("UPDATE videos SET duration = ?1 WHERE id = ?2", *found.duration, target.video_id);
    if (found.resolution)
        (void)db.execute("UPDATE videos SET resolution = ?1 WHERE id = ?2", *found.resolution, target.video_id);
    making.log.out(fmt::format("Calling scanner::generate_thumbnail_with_mode with use_quad: {}...", making.use_quad));
    say_thumbnail_generation(making.log, making.use_quad, making.settings);
    if (auto placed = place_thumbnail(found.made); !placed) return std::unexpected(placed.error());
    making.log.out("Thumbnail generated successfully.");

    std::string text = path_text(target.thumbnail);
    auto updated =
        db.execute("UPDATE videos SET thumbnail_url = ?1, custom_thumbnail = 0 WHERE id = ?2", text, target.video_id);
    if (!updated) return std::unexpected(updated.error());
    return text;
}

bool same_media(const Target& now, const Target& read_before) {
    return now.path == read_before.path && now.duration == read_before.duration &&
           now.media_type == read_before.media_type;
}

// Each record read once, in one short hold of the lock. An id given twice is
// read only the first time: its second run waits for its own turn, since two
// runs must not write one thumbnail at once.
void read_targets_once(const std::vector<std::string>& video_ids,
                       std::vector<std::optional<std::expected<Target, std::string>>>& targets, ProgramState& state) {
    auto db = state.db.lock();
    std::unordered_set<std::string_view> read;
    for (std::size_t i = 0; i < video_ids.size(); ++i)
        if (read.insert(video_ids[i]).second) targets[i] = read_target(*db, video_ids[i], state.data_folder);
}

std::optional<std::string> path_of(const RegenerationOutcome& outcome) {
    return outcome.path ? std::optional(*outcome.path) : std::nullopt;
}

std::optional<std::string> error_of(const RegenerationOutcome& outcome) {
    return outcome.path ? std::nullopt : std::optional(outcome.path.error());
}

}  // namespace

std::expected<std::string, std::string> regenerate_thumbnail(const std::string& video_id, bool use_quad,
                                                             const std::optional<std::string>& ffmpeg_path,
                                                             const std::optional<std::string>& thumbnail_quality,
                                                             ProgramState& state, AppHost& host) {
    // Without ffmpeg nothing could be made; answering success would tell the
    // page a thumbnail exists.
    if (!ffmpeg_path) return std::unexpected(std::string(kFfmpegPathRequired));
    const Making making{use_quad, ffmpeg_path, thumbnail_settings_for_quality(thumbnail_quality), host.log()};
    say_start(making, video_id);
    auto db = state.db.lock();
    auto target = read_target(*db, video_id, state.data_folder);
    if (!target) return std::unexpected(target.error());
    return settle(*db, *target, run_tools(*target, making), making);
}

// The answer's items and the event's payloads are one form.
void write_json(JsonWriter& out, const RegenerationOutcome& outcome) {
    out.begin_object();
    out.key("videoId").value(outcome.video_id);
    out.key("path");
    write_value(out, path_of(outcome));
    out.key("error");
    write_value(out, error_of(outcome));
    out.end_object();
}

std::vector<RegenerationOutcome> regenerate_thumbnails(const std::vector<std::string>& video_ids, bool use_quad,
                                                       const std::optional<std::string>& ffmpeg_path,
                                                       const std::optional<std::string>& thumbnail_quality,
                                                       ProgramState& state, AppHost& host) {
    std::vector<RegenerationOutcome> outcomes;
    auto answer = [&](const std::string& video_id, std::expected<std::string, std::string> path) {
        const auto& outcome = outcomes.emplace_back(video_id, std::move(path));
        ThumbnailRegeneratedEvent::emit(host, outcome.video_id, path_of(outcome), error_of(outcome));
    };
    if (!ffmpeg_path) {
        for (const auto& video_id : video_ids) answer(video_id, std::unexpected(std::string(kFfmpegPathRequired)));
        return outcomes;
    }
    const Making making{use_quad, ffmpeg_path, thumbnail_settings_for_quality(thumbnail_quality), host.log()};

    // The tools of later records run ahead on what was read at the start,
    // outside the library lock; each record's turn then holds the lock as its
    // own command would, so the user's other commands go on between turns.
    std::vector<std::optional<std::expected<Target, std::string>>> targets(video_ids.size());
    RunsAhead<Findings> ahead(video_ids.size(), host.closing(), &Findings::drop);
    read_targets_once(video_ids, targets, state);
    for (std::size_t i = 0; i < video_ids.size(); ++i) {
        if (targets[i] && *targets[i])
            ahead.start(i, [target = **targets[i], &making] { return run_tools(target, making); });
    }

    for (std::size_t i = 0; i < video_ids.size(); ++i) {
        say_start(making, video_ids[i]);
        std::optional<Findings> found;
        if (ahead.started(i)) found = ahead.take(i);
        auto settled = [&]() -> std::expected<std::string, std::string> {
            auto db = state.db.lock();
            auto target = read_target(*db, video_ids[i], state.data_folder);
            if (!target) {
                if (found) found->drop();
                return std::unexpected(target.error());
            }
            // A record changed since its tools ran (relinked, say) is made
            // again from what it is now; none was found once the host closes.
            if (!found || !same_media(*target, **targets[i])) {
                if (found) found->drop();
                found = ahead.run_now([&] { return run_tools(*target, making); });
                if (!found) return std::unexpected(std::string(kClosingMessage));
            }
            return settle(*db, *target, *found, making);
        }();
        answer(video_ids[i], std::move(settled));
    }
    return outcomes;
}

}  // namespace rk
