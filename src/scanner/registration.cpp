#include "scanner/registration.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include "core/events.hpp"
#include "core/ids.hpp"
#include "core/paths.hpp"
#include "core/timestamps.hpp"
#include "library/statements.hpp"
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

bool is_regular_file(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::int64_t file_size_of(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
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

}  // namespace

std::expected<AddVideoFilesResult, std::string> add_video_files(
    const std::vector<std::string>& paths, bool use_quad, const std::optional<std::string>& ffmpeg_path,
    const std::optional<std::string>& thumbnail_quality, bool hevc_supported,
    const std::optional<bool>& needs_external_player, ProgramState& state, AppHost& host) {
    if (auto folder = ensure_thumbnails_folder(state.data_folder); !folder) return std::unexpected(folder.error());
    const auto settings = thumbnail_settings_for_quality(thumbnail_quality);
    const bool external = needs_external_player.value_or(false);
    std::vector<std::string> added, duplicates, unsupported, hevc, failed_thumbnails;
    const Progress progress{host, paths.size()};

    // Held for the whole batch, tool runs included.
    auto db = state.db.lock();
    BatchStatements statements(
        *db,
        "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating, resolution, "
        "file_size, media_type, artist, album, needs_external_player) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::string& path = paths[i];
        const std::uint64_t current = i + 1;
        const std::string title = title_of(path);
        progress.emit(current, title, kAdding);
        if (!is_regular_file(path)) continue;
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
        bool needs_player = external;
        if (is_video && !hevc_supported && !external && get_video_codec(path, ffmpeg_path) == kHevc) {
            needs_player = true;
            hevc.push_back(title);
        }

        const std::int64_t duration = get_duration(path, ffmpeg_path).value_or(0);
        const NewRecord record = measure_new_record(path, is_video, ffmpeg_path, state.data_folder);
        if (is_video) {
            progress.emit(current, title, kThumbnail);
            if (auto made = generate_thumbnail_with_mode(path, record.thumbnail.string(), duration, use_quad,
                                                         ffmpeg_path, settings);
                !made) {
                std::cerr << fmt::format("Thumbnail error for {}: {}\n", title, made.error());
                failed_thumbnails.push_back(title);
            }
        }
        auto inserted = statements.insert(record.id, title, duration, record.thumbnail_url, path, created_at_of(path),
                                          std::int32_t{0}, record.resolution, record.size, *kind, record.tags.artist,
                                          record.tags.album, std::int32_t{needs_player ? 1 : 0});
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
        if (is_video && !hevc_supported && get_video_codec(file, ffmpeg_path) == kHevc) {
            hevc.push_back(title);
            continue;
        }

        std::cout << fmt::format("Processing {}: {}\n", kind, title);
        auto probed = get_duration(file, ffmpeg_path);
        if (!probed) std::cerr << fmt::format("Error getting duration for {}: {}\n", title, probed.error());
        const std::int64_t duration = probed.value_or(0);
        const NewRecord record = measure_new_record(file, is_video, ffmpeg_path, state.data_folder);
        if (is_video) {
            progress.emit(current, title, kThumbnail);
            // Only a thumbnail file that is not there yet is made.
            struct stat info{};
            if (::stat(record.thumbnail.c_str(), &info) != 0) {
                std::cout << fmt::format("Generating thumbnail for: {}\n", title);
                if (auto made = generate_thumbnail_with_mode(file, record.thumbnail.string(), duration, use_quad,
                                                             ffmpeg_path, settings))
                    std::cout << fmt::format("Thumbnail generated successfully at {}\n",
                                             json_quote(record.thumbnail_url));
                else
                    std::cerr << fmt::format("FFmpeg error for {}: {}\n", title, made.error());
            }
        }
        std::cout << std::flush;
        auto inserted = statements.insert(record.id, title, duration, record.thumbnail_url, file, created_at_of(file),
                                          record.resolution, record.size, kind, record.tags.artist,
                                          record.tags.album);
        if (!inserted) return std::unexpected(inserted.error());
        added.push_back(record.id);
    }
    return ScanDirectoryResult{std::move(added), std::move(duplicates), {}, std::move(hevc)};
}

}  // namespace rk
