#include "scanner/registration.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <unordered_set>

#include "core/bounded_pool.hpp"
#include "core/database.hpp"
#include "core/events.hpp"
#include "core/ids.hpp"
#include "core/paths.hpp"
#include "core/timestamps.hpp"
#include "platform/platform.hpp"
#include "scanner/audio_tags.hpp"
#include "scanner/media_kinds.hpp"
#include "scanner/probes.hpp"
#include "scanner/thumbnails.hpp"
#include "scanner/walk.hpp"

namespace rk {

namespace {

constexpr std::string_view kAdding = "adding";
constexpr std::string_view kThumbnail = "thumbnail";
constexpr std::string_view kHevc = "hevc";

struct Progress {
    AppHost& host;
    std::uint64_t total;

    // Posted to the page without waiting for it: the main thread may itself
    // be waiting for the library lock this batch holds.
    void emit(std::uint64_t current, std::string_view title, std::string_view stage) const {
        ScanProgressEvent::emit(host, current, total, title, stage);
    }
};

std::int64_t file_size_of(const std::string& path) {
    const auto status = platform::file_status(path);
    return status ? static_cast<std::int64_t>(status->size) : 0;
}

std::string created_at_of(const std::string& path) {
    const auto born = platform::file_creation_time(path);
    return born ? format_timestamp(*born) : now_timestamp();
}

// What a new record takes from its file besides the duration, which each
// command probes and reports in its own way.
struct NewRecord {
    std::string id = new_uuid_v4();
    std::string resolution;
    std::int64_t size = 0;
    AudioTags tags;                     // audio files only
    std::filesystem::path thumbnail;    // videos only
    std::string thumbnail_url;          // its path text; "" for audio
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
    BatchStatements(Database& db, const char* insert) : db_(db), insert_(db, insert) {}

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

    template <class... Args>
    DbResult<void> insert(const Args&... args) {
        auto done = insert_.execute(args...);
        if (!done) return std::unexpected(done.error());
        return {};
    }

private:
    Database& db_;
    std::optional<Statement> lookup_;
    ReusedStatement insert_;
};

// What a file's tool runs found. Gathered ahead of the file's turn, on the
// batch's pool, so that its probes and thumbnail run beside those of the
// files after it; the batch itself still takes every file in order.
struct Gathered {
    bool hevc = false;
    std::expected<std::int64_t, std::string> duration = 0;
    NewRecord record;
    std::optional<std::expected<void, std::string>> thumbnail;  // none when no run was made
    std::string created_at;

    bool made_thumbnail() const { return thumbnail && thumbnail->has_value(); }
};

// How each command runs the tools on one file.
struct ToolPlan {
    std::optional<std::string> ffmpeg_path;
    std::filesystem::path data_folder;
    bool use_quad = false;
    ThumbnailSettings settings{};
    bool probe_codec = false;      // videos only
    bool hevc_ends_file = false;   // the folder scan leaves HEVC videos out
    bool keep_thumbnail = false;   // a thumbnail file already there stays untouched
};

Gathered gather(const std::string& path, bool is_video, const ToolPlan& plan) {
    Gathered facts;
    facts.hevc = is_video && plan.probe_codec && get_video_codec(path, plan.ffmpeg_path) == kHevc;
    if (facts.hevc && plan.hevc_ends_file) return facts;
    facts.duration = get_duration(path, plan.ffmpeg_path);
    facts.record = measure_new_record(path, is_video, plan.ffmpeg_path, plan.data_folder);
    if (is_video && !(plan.keep_thumbnail && platform::path_exists(facts.record.thumbnail)))
        facts.thumbnail = make_thumbnail_with_mode(path, facts.record.thumbnail.string(), facts.duration.value_or(0),
                                                   plan.use_quad, plan.ffmpeg_path, plan.settings);
    facts.created_at = created_at_of(path);
    return facts;
}

// The files of one batch whose tool runs were started ahead of their turn.
// At most `tool_run_slots()` files are worked on at once, each run under its
// own time limit, so a hung child holds one slot while the others go on.
class FilesAhead {
public:
    FilesAhead(std::size_t count, ToolPlan plan)
        : plan_(std::move(plan)), pending_(count), pool_(std::make_unique<BoundedPool>(tool_run_slots(), count)) {}

    // Work that was never taken (the batch ended early, or the file turned
    // out not to be registered after all) leaves no thumbnail behind.
    ~FilesAhead() {
        pool_.reset();
        for (auto& facts : pending_) {
            if (!facts.valid() || facts.wait_for(std::chrono::seconds(0)) != std::future_status::ready) continue;
            try {
                const Gathered left = facts.get();
                std::error_code ignored;
                if (left.made_thumbnail()) std::filesystem::remove(left.record.thumbnail, ignored);
            } catch (const std::future_error&) {
                // dropped before it started
            }
        }
    }

    void start(std::size_t index, const std::string& path, bool is_video) {
        pending_[index] = pool_->submit([this, path, is_video] { return gather(path, is_video, plan_); });
    }

    // The facts of file `index`: those gathered ahead, or gathered now for a
    // file that was not started.
    Gathered take(std::size_t index, const std::string& path, bool is_video) {
        if (pending_[index].valid()) return pending_[index].get();
        return gather(path, is_video, plan_);
    }

private:
    const ToolPlan plan_;
    std::vector<std::future<Gathered>> pending_;
    std::unique_ptr<BoundedPool> pool_;
};

}  // namespace

std::expected<AddVideoFilesResult, std::string> add_video_files(
    const std::vector<std::string>& paths, bool use_quad, const std::optional<std::string>& ffmpeg_path,
    const std::optional<std::string>& thumbnail_quality, bool hevc_supported,
    const std::optional<bool>& needs_external_player, ProgramState& state, AppHost& host) {
    if (auto folder = ensure_thumbnails_folder(state.data_folder); !folder) return std::unexpected(folder.error());
    const bool external = needs_external_player.value_or(false);
    const auto settings = thumbnail_settings_for_quality(thumbnail_quality);
    std::vector<std::string> added, duplicates, unsupported, hevc, failed_thumbnails;
    const Progress progress{host, paths.size()};

    // Held for the whole batch, tool runs included.
    auto db = state.db.lock();
    BatchStatements statements(
        *db,
        "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating, resolution, "
        "file_size, media_type, artist, album, needs_external_player) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    FilesAhead ahead(paths.size(), {.ffmpeg_path = ffmpeg_path,
                                    .data_folder = state.data_folder,
                                    .use_quad = use_quad,
                                    .settings = settings,
                                    .probe_codec = !hevc_supported && !external});
    // Files that will be registered on their turn start now; a path given
    // twice starts once (its second turn finds the first one's row).
    std::unordered_set<std::string_view> started;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const auto kind = media_type_of_path(paths[i]);
        if (kind && platform::is_regular_file(paths[i]) && !statements.is_registered(paths[i]).value_or(true) &&
            started.insert(paths[i]).second)
            ahead.start(i, paths[i], *kind == kVideoKind);
    }

    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        const std::uint64_t current = i + 1;
        const std::string title = title_of(path);
        progress.emit(current, title, kAdding);
        if (!platform::is_regular_file(path)) continue;
        const auto kind = media_type_of_path(path);
        if (!kind) {
            unsupported.push_back(file_name_of(path));
            continue;
        }
        auto registered = statements.is_registered(path);
        if (!registered) return std::unexpected(registered.error());
        if (*registered) {
            duplicates.push_back(title);
            continue;
        }
        const bool is_video = *kind == kVideoKind;
        const Gathered facts = ahead.take(i, path, is_video);
        if (facts.hevc) hevc.push_back(title);
        if (is_video) {
            progress.emit(current, title, kThumbnail);
            if (facts.thumbnail) say_thumbnail_generation(use_quad, settings);
            if (facts.thumbnail && !*facts.thumbnail) {
                std::cerr << fmt::format("Thumbnail error for {}: {}\n", title, facts.thumbnail->error());
                failed_thumbnails.push_back(title);
            }
        }
        const NewRecord& record = facts.record;
        auto inserted = statements.insert(record.id, title, facts.duration.value_or(0), record.thumbnail_url, path,
                                          facts.created_at, std::int32_t{0}, record.resolution, record.size, *kind,
                                          record.tags.artist, record.tags.album,
                                          std::int32_t{external || facts.hevc ? 1 : 0});
        if (!inserted) return std::unexpected(inserted.error());
        added.push_back(record.id);
    }
    return AddVideoFilesResult{std::move(added), std::move(duplicates), std::move(unsupported), std::move(hevc),
                               std::move(failed_thumbnails)};
}

std::expected<ScanDirectoryResult, std::string> scan_directory(const std::string& path, bool use_quad,
                                                               const std::optional<std::string>& ffmpeg_path,
                                                               const std::optional<std::string>& thumbnail_quality,
                                                               bool hevc_supported, ProgramState& state,
                                                               AppHost& host) {
    const auto settings = thumbnail_settings_for_quality(thumbnail_quality);
    if (auto folder = ensure_thumbnails_folder(state.data_folder); !folder) return std::unexpected(folder.error());
    struct Found {
        std::string path;
        std::string_view kind;
    };
    std::vector<Found> found;
    walk_media_files(path, {[&](const std::string& file, std::string_view kind) { found.push_back({file, kind}); },
                            log_unreadable_name()});

    std::vector<std::string> added, duplicates, hevc;
    const Progress progress{host, found.size()};
    auto db = state.db.lock();
    BatchStatements statements(*db,
                               "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, "
                               "resolution, file_size, media_type, artist, album)\n"
                               "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    FilesAhead ahead(found.size(), {.ffmpeg_path = ffmpeg_path,
                                    .data_folder = state.data_folder,
                                    .use_quad = use_quad,
                                    .settings = settings,
                                    .probe_codec = !hevc_supported,
                                    .hevc_ends_file = true,
                                    .keep_thumbnail = true});
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!statements.is_registered(found[i].path).value_or(true))
            ahead.start(i, found[i].path, found[i].kind == kVideoKind);

    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto& [file, kind] = found[i];
        const std::uint64_t current = i + 1;
        auto registered = statements.is_registered(file);
        if (!registered) return std::unexpected(registered.error());
        const std::string title = title_of(file);
        progress.emit(current, title, kAdding);
        if (*registered) {
            duplicates.push_back(title);
            continue;
        }
        const bool is_video = kind == kVideoKind;
        const Gathered facts = ahead.take(i, file, is_video);
        if (facts.hevc) {
            hevc.push_back(title);
            continue;
        }

        std::cout << fmt::format("Processing {}: {}\n", kind, title);
        if (!facts.duration)
            std::cerr << fmt::format("Error getting duration for {}: {}\n", title, facts.duration.error());
        const NewRecord& record = facts.record;
        if (is_video) {
            progress.emit(current, title, kThumbnail);
            if (facts.thumbnail) {
                std::cout << fmt::format("Generating thumbnail for: {}\n", title) << std::flush;
                say_thumbnail_generation(use_quad, settings);
                if (*facts.thumbnail)
                    std::cout << fmt::format("Thumbnail generated successfully at {}\n",
                                             json_quote(record.thumbnail_url));
                else
                    std::cerr << fmt::format("FFmpeg error for {}: {}\n", title, facts.thumbnail->error());
            }
        }
        std::cout << std::flush;
        auto inserted = statements.insert(record.id, title, facts.duration.value_or(0), record.thumbnail_url, file,
                                          facts.created_at, record.resolution, record.size, kind,
                                          record.tags.artist, record.tags.album);
        if (!inserted) return std::unexpected(inserted.error());
        added.push_back(record.id);
    }
    return ScanDirectoryResult{std::move(added), std::move(duplicates), {}, std::move(hevc)};
}

}  // namespace rk
