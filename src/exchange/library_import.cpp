#include "exchange/library_import.hpp"

#include <fmt/format.h>

#include <atomic>
#include <future>
#include <unordered_set>

#include "core/database.hpp"
#include "core/paths.hpp"
#include "core/schema.hpp"
#include "exchange/archive.hpp"
#include "exchange/import_images.hpp"
#include "exchange/import_paths.hpp"
#include "exchange/import_tables.hpp"
#include "exchange/read_ahead.hpp"
#include "exchange/row_tape.hpp"

namespace rk {

namespace {

// A manifest past this size is refused, counted in bytes actually inflated.
constexpr std::uint64_t kManifestLimit = std::uint64_t{1} << 30;

std::string manifest_failure(const ManifestFailure& failure) {
    switch (failure.stage) {
        case ManifestFailure::Stage::reading:
            return "read json from zip: " + failure.message;
        case ManifestFailure::Stage::parsing:
            return "parse json: " + failure.message;
        case ManifestFailure::Stage::rows:
            break;
    }
    return failure.message;
}

std::string not_found(const std::string& error) {
    return std::string(kManifestEntryName) + " not found in zip: " + error;
}

std::expected<std::uint64_t, std::string> locate_manifest(const ArchiveReader& archive) {
    auto index = archive.locate(std::string(kManifestEntryName));
    if (!index) return std::unexpected(not_found(index.error()));
    return index;
}

// Reads the manifest entry: its lists' rows go to `rows`, the rest is the
// answer.
std::expected<LibraryExport, std::string> read_manifest_entry(const ArchiveReader& archive, std::uint64_t index,
                                                              ManifestRows& rows) {
    auto entry = archive.open_entry(index);
    if (!entry) return std::unexpected(not_found(entry.error()));
    // Inflating the entry costs about as much as parsing it: the two overlap.
    ReadAhead bytes(*entry);
    auto header = read_manifest(bytes, kManifestLimit, rows);
    if (!header) return std::unexpected(manifest_failure(header.error()));
    return std::move(*header);
}

// What the preview shows of the rows: their numbers and one video path per
// path root.
class PreviewRows final : public ManifestRows {
public:
    explicit PreviewRows(ImportPreview& preview) : preview_(preview) {}
    std::optional<std::string> take(VideoRow& row) override {
        ++preview_.videos;
        if (roots_.insert(path_root(row.video_url)).second) preview_.sample_video_paths.push_back(row.video_url);
        return std::nullopt;
    }
    std::optional<std::string> take(TagRow&) override {
        ++preview_.tags;
        return std::nullopt;
    }
    std::optional<std::string> take(PlaylistRow&) override {
        ++preview_.playlists;
        return std::nullopt;
    }

private:
    ImportPreview& preview_;
    std::unordered_set<std::string> roots_;
};

}  // namespace

std::expected<ImportPreview, std::string> preview_library_import(const std::string& input_path) {
    auto archive = ArchiveReader::open(input_path);
    if (!archive) return std::unexpected(archive.error());
    auto index = locate_manifest(*archive);
    if (!index) return std::unexpected(index.error());
    ImportPreview preview;
    PreviewRows rows(preview);
    auto header = read_manifest_entry(*archive, *index, rows);
    if (!header) return std::unexpected(header.error());
    preview.version = header->version;
    preview.exported_at = std::move(header->exported_at);
    preview.source_app_data_dir = std::move(header->source_app_data_dir);
    return preview;
}

// The archive's file work runs before the lock: the manifest is read into a
// compact tape while a second reader extracts the images into fresh folders.
// Only then, under the lock, is the database backed up and its tables
// replaced from the tape in one transaction; the image folders are swapped
// in after the commit.
std::expected<ImportResult, std::string> import_library(const std::string& input_path,
                                                        const std::vector<PathMapping>& path_mappings,
                                                        ProgramState& state) {
    auto archive = ArchiveReader::open(input_path);
    if (!archive) return std::unexpected(archive.error());
    auto manifest_index = locate_manifest(*archive);
    if (!manifest_index) return std::unexpected(manifest_index.error());
    auto staging = Staging::create(state.data_folder);

    ImportResult result;
    std::atomic<bool> give_up = false;
    std::future<std::expected<std::uint32_t, std::string>> images;
    if (staging) {
        images = std::async(std::launch::async,
                            [&] { return extract_images(input_path, *staging, state.data_folder, give_up); });
    }
    RowTape tape;
    auto header = read_manifest_entry(*archive, *manifest_index, tape);
    give_up = !header.has_value();
    auto extracted = images.valid() ? images.get() : std::unexpected(staging.error());
    // The manifest's faults come first, as if it had been read before the images.
    if (!header) return std::unexpected(header.error());
    if (!extracted) return std::unexpected(extracted.error());
    result.thumbnails_copied = *extracted;
    const PathRemapper remap(path_mappings, header->source_app_data_dir, path_text(state.data_folder));

    auto db = state.db.lock();
    // The import reads and writes every page of the old and the new library:
    // through the memory map each would count as this process's memory, and
    // the default cache of 2 MB would write and read most pages many times.
    const ScopedPragma no_map(*db, "mmap_size", 0);
    const ScopedPragma cache_of_16_mib(*db, "cache_size", -16384);
    // The import dialog promises a backup of the library it replaces.
    if (auto saved = backup_library(state.data_folder, *db, BackupPace::at_once); !saved)
        return std::unexpected("backup before import: " + saved.error());
    {
        auto transaction = Transaction::begin(*db);
        if (!transaction) return std::unexpected(transaction.error());
        if (auto replaced = replace_tables(*db, tape, remap, result); !replaced)
            return std::unexpected(replaced.error());
        if (auto noted = note_image_swap(*db, *staging); !noted) return std::unexpected(noted.error());
        if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    }
    staging->hand_over();
    // Still under the lock: no registration can write into the old folders
    // meanwhile. A swap that fails here is finished at the next start.
    if (auto swapped = finish_image_swaps(*db, state.data_folder); !swapped)
        return std::unexpected("the library was imported, but its images could not be put in place: " +
                               swapped.error());
    return result;
}

void finish_interrupted_import(ProgramState& state, LogSink& log) {
    auto db = state.db.lock();
    if (auto finished = finish_image_swaps(*db, state.data_folder); !finished) {
        log.err("[import] image swap left for the next start: " + finished.error());
        return;
    }
    // Every other staging folder is from an import that never committed.
    remove_staging_folders(state.data_folder);
}

void write_json(JsonWriter& out, const ImportPreview& preview) {
    out.begin_object();
    out.key("version").value(preview.version);
    out.key("exported_at").value(preview.exported_at);
    out.key("source_app_data_dir").value(preview.source_app_data_dir);
    out.key("videos").value(preview.videos);
    out.key("tags").value(preview.tags);
    out.key("playlists").value(preview.playlists);
    out.key("sample_video_paths").begin_array();
    for (const auto& path : preview.sample_video_paths) out.value(path);
    out.end_array();
    out.end_object();
}

void write_json(JsonWriter& out, const ImportResult& result) {
    out.begin_object();
    out.key("videos_added").value(result.videos_added);
    out.key("videos_skipped").value(result.videos_skipped);
    out.key("tags_added").value(result.tags_added);
    out.key("tags_skipped").value(result.tags_skipped);
    out.key("playlists_added").value(result.playlists_added);
    out.key("thumbnails_copied").value(result.thumbnails_copied);
    out.key("bookmarks").begin_array();
    for (const auto& bookmark : result.bookmarks) {
        out.begin_object();
        out.key("video_id").value(bookmark.video_id);
        out.key("bookmark_id").value(bookmark.bookmark_id);
        out.key("time").value(bookmark.time);
        out.key("thumbnail").value(bookmark.thumbnail);
        out.end_object();
    }
    out.end_array();
    out.end_object();
}

}  // namespace rk
