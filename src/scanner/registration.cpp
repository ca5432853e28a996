#include "scanner/registration.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <unordered_set>

#include "core/database.hpp"
#include "core/events.hpp"
#include "core/ids.hpp"
#include "core/paths.hpp"
#include "platform/platform.hpp"
#include "scanner/audio_tags.hpp"
#include "scanner/media_kinds.hpp"
#include "scanner/probes.hpp"
#include "scanner/runs_ahead.hpp"
#include "scanner/thumbnails.hpp"
#include "scanner/video_rows.hpp"
#include "scanner/walk.hpp"

namespace rk {

namespace {

constexpr std::string_view kAdding = "adding";
constexpr std::string_view kThumbnail = "thumbnail";
constexpr std::string_view kHevc = "hevc";

// What add_video_files and scan_directory do differently with a file they
// register; how each finds and checks its files stays its own.
struct RegistrationPolicy {
    // Every record plays in the external player (add_video_files'
    // needsExternalPlayer), so no codec is probed.
    bool needs_external_player = false;
    // An HEVC video the web view cannot play is listed and left out (the
    // folder scan), rather than registered for the external player.
    bool leave_out_hevc = false;
    // A thumbnail file already there stays untouched.
    bool keep_thumbnail = false;
    // Each file's steps are told on the console (the folder scan).
    bool narrate = false;
    // How a failed thumbnail's line on the console's standard error begins.
    std::string_view thumbnail_failure;
};

RegistrationPolicy add_files_policy(bool needs_external_player) {
    return {.needs_external_player = needs_external_player, .thumbnail_failure = "Thumbnail error"};
}

constexpr RegistrationPolicy kFolderScanPolicy{
    .leave_out_hevc = true, .keep_thumbnail = true, .narrate = true, .thumbnail_failure = "FFmpeg error"};

struct Progress {
    AppHost& host;
    std::uint64_t total;

    // Posted to the page without waiting for it: the main thread may itself
    // be waiting for the library lock this batch holds.
    void emit(std::uint64_t current, std::string_view title, std::string_view stage) const {
        ScanProgressEvent::emit(host, current, total, title, stage);
    }
};

// What a new record takes from its file besides the duration, which each
// command probes and reports in its own way.
struct NewRecord {
    std::string id = new_uuid_v4();
    std::string resolution;
    std::int64_t size = 0;
    AudioTags tags;                   // audio files only
    std::filesystem::path thumbnail;  // videos only
    std::string thumbnail_url;        // its path text; "" for audio
};

NewRecord measure_new_record(const std::string& path, bool is_video, const std::optional<std::string>& ffmpeg_path,
                             const std::filesystem::path& data_folder) {
    NewRecord record;
    record.size = file_size_of(path);
    if (is_video) {
        record.resolution = get_resolution(path, ffmpeg_path).value_or("");
        record.thumbnail = thumbnail_file(data_folder, record.id);
        record.thumbnail_url = path_text(record.thumbnail);
    } else {
        record.tags = read_audio_tags(path);
    }
    return record;
}

// The library statements of one batch, prepared once for every file.
class BatchStatements {
public:
    explicit BatchStatements(Database& db) : db_(db), insert_(db) {}

    // True when a row holds `path`; a failed lookup counts as none (the
    // unique index still refuses a second row). Only a statement that cannot
    // even be prepared is an error.
    DbResult<bool> is_registered(const std::string& path) {
        if (!lookup_) {
            auto prepared = db_.prepare("SELECT id FROM videos WHERE video_url = ?");
            if (!prepared) return std::unexpected(prepared.error());
            lookup_.emplace(std::move(*prepared));
        }
        if (!lookup_->bind_all(path)) return false;
        const bool found = lookup_->step().value_or(false);
        // A statement left on a row would hold the rows inserted after it
        // uncommitted.
        lookup_->reset();
        return found;
    }

    DbResult<void> insert(const NewVideoRow& row) { return insert_.insert(row); }

private:
    Database& db_;
    std::optional<Statement> lookup_;
    VideoRowInsert insert_;
};

// What a file's tool runs found. Gathered ahead of the file's turn, on the
// batch's pool, so that its probes and thumbnail run beside those of the
// files after it; the batch itself still takes every file in order.
struct Gathered {
    bool hevc = false;
    std::expected<std::int64_t, std::string> duration = 0;
    NewRecord record;
    // Made beside its place, and put there on the file's turn.
    std::optional<StagedThumbnailResult> thumbnail;  // none when no run was made
    std::string created_at;

    // What the runs made, gone: the file's turn never came.
    void drop() const {
        if (thumbnail) drop_thumbnail(*thumbnail);
    }
};

// How a batch runs the tools on one file.
struct ToolPlan {
    std::optional<std::string> ffmpeg_path;
    std::filesystem::path data_folder;
    bool use_quad = false;
    ThumbnailSettings settings{};
    bool probe_codec = false;  // videos only
    RegistrationPolicy policy;
};

ToolPlan tool_plan(const ProgramState& state, bool use_quad, const std::optional<std::string>& ffmpeg_path,
                   const std::optional<std::string>& thumbnail_quality, bool hevc_supported,
                   RegistrationPolicy policy) {
    return {.ffmpeg_path = ffmpeg_path,
            .data_folder = state.data_folder,
            .use_quad = use_quad,
            .settings = thumbnail_settings_for_quality(thumbnail_quality),
            .probe_codec = !hevc_supported && !policy.needs_external_player,
            .policy = policy};
}

Gathered gather(const std::string& path, bool is_video, const ToolPlan& plan) {
    Gathered facts;
    facts.hevc = is_video && plan.probe_codec && get_video_codec(path, plan.ffmpeg_path) == kHevc;
    if (facts.hevc && plan.policy.leave_out_hevc) return facts;
    facts.duration = get_duration(path, plan.ffmpeg_path);
    facts.record = measure_new_record(path, is_video, plan.ffmpeg_path, plan.data_folder);
    if (is_video && !(plan.policy.keep_thumbnail && platform::path_exists(facts.record.thumbnail)))
        facts.thumbnail = stage_thumbnail_with_mode(path, facts.record.thumbnail.string(), facts.duration.value_or(0),
                                                    plan.use_quad, plan.ffmpeg_path, plan.settings);
    facts.created_at = created_at_of(path);
    return facts;
}

// The files of one batch whose tool runs go ahead of their turns: at most
// `tool_run_slots()` files at once, each run under its own time limit, so a
// hung child holds one slot while the others go on. Made before the library
// lock is taken, so that a batch ending early gives the lock back before it
// stops the runs that are still going.
class FilesAhead {
public:
    FilesAhead(std::size_t count, ToolPlan plan, const std::stop_token& closing)
        : plan_(std::move(plan)), runs_(count, closing, &Gathered::drop) {}

    const ToolPlan& plan() const { return plan_; }

    void start(std::size_t index, const std::string& path, bool is_video) {
        runs_.start(index, [this, path, is_video] { return gather(path, is_video, plan_); });
    }

    // The facts of file `index`: those gathered ahead, or gathered now for a
    // file that was not started; none once the host is closing.
    std::optional<Gathered> take(std::size_t index, const std::string& path, bool is_video) {
        if (runs_.started(index)) return runs_.take(index);
        return runs_.run_now([&] { return gather(path, is_video, plan_); });
    }

private:
    const ToolPlan plan_;
    RunsAhead<Gathered> runs_;
};

// What a batch answers, in the order of add_video_files' answer.
struct BatchLists {
    std::vector<std::string> added, duplicates, unsupported, hevc, failed_thumbnails;
};

// One batch of either command, under the library lock its caller holds:
// each media file's turn is the one step below, so both register a file
// alike but for their policy.
class RegistrationBatch {
public:
    RegistrationBatch(Database& db, AppHost& host, FilesAhead& ahead, std::size_t count)
        : statements_(db), ahead_(ahead), progress_{host, count}, log_(host.log()) {}

    // Starts the tool runs of file `index` now when its turn will register
    // it; a path given twice starts once (its second turn finds the first
    // one's row).
    void start_ahead(std::size_t index, const std::string& path, std::string_view kind) {
        if (!statements_.is_registered(path).value_or(true) && started_.insert(path).second)
            ahead_.start(index, path, kind == kVideoKind);
    }

    DbResult<bool> is_registered(const std::string& path) { return statements_.is_registered(path); }

    void announce(std::size_t index, std::string_view title) const { progress_.emit(index + 1, title, kAdding); }

    // The turn of file `index`, a media file of `kind`: listed when the
    // library holds it already, otherwise registered with what its tool runs
    // found. A failed insert ends the batch, the rows before it kept, and so
    // does a closing host.
    std::expected<void, std::string> take_turn(std::size_t index, const std::string& path, std::string_view kind,
                                               const std::string& title, bool registered) {
        if (registered) {
            lists.duplicates.push_back(title);
            return {};
        }
        const RegistrationPolicy& policy = ahead_.plan().policy;
        const bool is_video = kind == kVideoKind;
        const auto facts = ahead_.take(index, path, is_video);
        if (!facts) return std::unexpected(std::string(kClosingMessage));
        if (facts->hevc) {
            lists.hevc.push_back(title);
            if (policy.leave_out_hevc) return {};
        }
        if (policy.narrate) {
            log_.out(fmt::format("Processing {}: {}", kind, title));
            if (!facts->duration)
                log_.err(fmt::format("Error getting duration for {}: {}", title, facts->duration.error()));
        }
        if (is_video) progress_.emit(index + 1, title, kThumbnail);
        const NewRecord& record = facts->record;
        auto inserted = statements_.insert({.id = record.id,
                                            .title = title,
                                            .duration = facts->duration.value_or(0),
                                            .thumbnail_url = record.thumbnail_url,
                                            .video_url = path,
                                            .created_at = facts->created_at,
                                            .resolution = record.resolution,
                                            .file_size = record.size,
                                            .media_type = kind,
                                            .artist = record.tags.artist,
                                            .album = record.tags.album,
                                            .needs_external_player = policy.needs_external_player || facts->hevc});
        // The image stays unfinished until its row is in, so that a batch
        // cut short leaves none without a row. A failed insert leaves it in
        // place all the same, as a run made before the insert would.
        if (facts->thumbnail) settle_thumbnail(title, *facts);
        if (!inserted) return std::unexpected(inserted.error());
        lists.added.push_back(record.id);
        return {};
    }

    BatchLists lists;

private:
    // Puts the file's image in its place and tells of it; a failed one is
    // listed.
    void settle_thumbnail(const std::string& title, const Gathered& facts) {
        const ToolPlan& plan = ahead_.plan();
        if (plan.policy.narrate) log_.out(fmt::format("Generating thumbnail for: {}", title));
        say_thumbnail_generation(log_, plan.use_quad, plan.settings);
        const auto placed = place_thumbnail(*facts.thumbnail);
        if (placed) {
            if (plan.policy.narrate)
                log_.out(fmt::format("Thumbnail generated successfully at {}", json_quote(facts.record.thumbnail_url)));
            return;
        }
        log_.err(fmt::format("{} for {}: {}", plan.policy.thumbnail_failure, title, placed.error()));
        lists.failed_thumbnails.push_back(title);
    }

    BatchStatements statements_;
    FilesAhead& ahead_;
    const Progress progress_;
    LogSink& log_;
    std::unordered_set<std::string> started_;
};

}  // namespace

std::expected<AddVideoFilesResult, std::string> add_video_files(
    const std::vector<std::string>& given_paths, bool use_quad, const std::optional<std::string>& ffmpeg_path,
    const std::optional<std::string>& thumbnail_quality, bool hevc_supported,
    const std::optional<bool>& needs_external_player, ProgramState& state, AppHost& host) {
    if (auto folder = ensure_thumbnails_folder(state.data_folder); !folder) return std::unexpected(folder.error());
    ToolPlan plan = tool_plan(state, use_quad, ffmpeg_path, thumbnail_quality, hevc_supported,
                              add_files_policy(needs_external_player.value_or(false)));

    // The events name each path as given; one holding a NUL names no file.
    std::vector<std::string> paths;
    for (const auto& given : given_paths) paths.push_back(path_from_text(given));

    FilesAhead ahead(paths.size(), std::move(plan), host.closing());
    // Held for the whole batch, tool runs included.
    auto db = state.db.lock();
    RegistrationBatch batch(*db, host, ahead, paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto kind = media_type_of_path(paths[i]);
        if (kind && platform::is_regular_file(paths[i])) batch.start_ahead(i, paths[i], *kind);
    }

    // A path the page chose may be anything: each is checked on its turn.
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        const std::string title = title_of(given_paths[i]);
        batch.announce(i, title);
        if (!platform::is_regular_file(path)) continue;
        const auto kind = media_type_of_path(path);
        if (!kind) {
            batch.lists.unsupported.push_back(file_name_of(path));
            continue;
        }
        auto registered = batch.is_registered(path);
        if (!registered) return std::unexpected(registered.error());
        if (auto done = batch.take_turn(i, path, *kind, title, *registered); !done)
            return std::unexpected(done.error());
    }
    BatchLists& lists = batch.lists;
    return AddVideoFilesResult{std::move(lists.added), std::move(lists.duplicates), std::move(lists.unsupported),
                               std::move(lists.hevc), std::move(lists.failed_thumbnails)};
}

std::expected<ScanDirectoryResult, std::string> scan_directory(const std::string& path, bool use_quad,
                                                               const std::optional<std::string>& ffmpeg_path,
                                                               const std::optional<std::string>& thumbnail_quality,
                                                               bool hevc_supported, ProgramState& state,
                                                               AppHost& host) {
    ToolPlan plan = tool_plan(state, use_quad, ffmpeg_path, thumbnail_quality, hevc_supported, kFolderScanPolicy);
    if (auto folder = ensure_thumbnails_folder(state.data_folder); !folder) return std::unexpected(folder.error());
    struct Found {
        std::string path;
        std::string_view kind;
    };
    std::vector<Found> found;
    walk_media_files(path, {[&](const std::string& file, std::string_view kind) {
                                found.push_back({file, kind});
                            },
                            log_unreadable_name(host.log())});

    FilesAhead ahead(found.size(), std::move(plan), host.closing());
    auto db = state.db.lock();
    RegistrationBatch batch(*db, host, ahead, found.size());
    for (std::size_t i = 0; i < found.size(); ++i) batch.start_ahead(i, found[i].path, found[i].kind);

    // The walk found media files only.
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto& [file, kind] = found[i];
        auto registered = batch.is_registered(file);
        if (!registered) return std::unexpected(registered.error());
        const std::string title = title_of(file);
        batch.announce(i, title);
        if (auto done = batch.take_turn(i, file, kind, title, *registered); !done) return std::unexpected(done.error());
    }
    BatchLists& lists = batch.lists;
    return ScanDirectoryResult{std::move(lists.added), std::move(lists.duplicates), {}, std::move(lists.hevc)};
}

}  // namespace rk
