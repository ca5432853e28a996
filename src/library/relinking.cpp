#include "library/relinking.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

#include "core/database.hpp"
#include "scanner/probes.hpp"

namespace rk {

namespace {

// The paths under a folder are those that begin with the folder and "/",
// compared byte for byte: with BINARY collation they are exactly the values
// from "<folder>/" up to, not including, "<folder>0" ("0" follows "/"), a
// range the unique index on video_url serves. Only that leading part is
// replaced; ?1 the old prefix, ?2 the new one, ?3 the end of the range.
constexpr const char* kRelinkMedia =
    "UPDATE videos SET video_url = ?2 || substr(video_url, length(?1) + 1) "
    "WHERE video_url >= ?1 AND video_url < ?3 AND ?1 <> ?2";
constexpr const char* kRelinkThumbnails =
    "UPDATE videos SET thumbnail_url = ?2 || substr(thumbnail_url, length(?1) + 1) "
    "WHERE thumbnail_url >= ?1 AND thumbnail_url < ?3 AND ?1 <> ?2";
constexpr const char* kRelinkFolderCard = "UPDATE folder_thumbnails SET folder_path = ?2 WHERE folder_path = ?1";

struct StoredMeasures {
    std::int64_t file_size;
    std::int64_t duration;
};

// Older and imported records hold NULL for a size or duration they never
// measured: read as 0, which skips that check, or they could never relink.
std::expected<StoredMeasures, std::string> stored_measures(Database& db, const std::string& video_id) {
    auto read = db.query_row(
        "SELECT COALESCE(file_size, 0) AS file_size, COALESCE(duration, 0) AS duration FROM videos WHERE id = ?1",
        [](const Statement& row) -> DbResult<StoredMeasures> {
            auto size = row.int64(0);
            if (!size) return std::unexpected(size.error());
            auto duration = row.int64(1);
            if (!duration) return std::unexpected(duration.error());
            return StoredMeasures{*size, *duration};
        },
        video_id);
    if (!read) return std::unexpected(read.error());
    return *read;
}

// The refusal when the new file does not look like the stored media.
std::optional<std::string> mismatch(const StoredMeasures& stored, std::int64_t new_size, const std::string& new_path,
                                    const std::optional<std::string>& ffmpeg_path) {
    if (stored.file_size > 0 && stored.file_size != new_size)
        return fmt::format("size mismatch: expected {} bytes, got {} bytes", stored.file_size, new_size);
    if (stored.duration < 1 || !ffmpeg_path) return std::nullopt;
    auto probed = get_duration(new_path, ffmpeg_path);  // a failed probe skips the check
    if (probed && *probed >= 1 && std::llabs(*probed - stored.duration) > 1)
        return fmt::format("duration mismatch: expected {} sec, got {} sec", stored.duration, *probed);
    return std::nullopt;
}

}  // namespace

std::expected<void, std::string> relink_video(const std::string& video_id, const std::string& new_path,
                                              const std::optional<std::string>& ffmpeg_path, ProgramState& state) {
    // Only a regular file becomes an item's file: never a folder.
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(new_path, ec);
    const auto new_size = regular ? std::filesystem::file_size(new_path, ec) : 0;
    if (!regular || ec) return std::unexpected(std::string("File does not exist at the specified path"));

    auto db = state.db.lock();
    auto stored = stored_measures(*db, video_id);
    if (!stored) return std::unexpected(stored.error());
    const auto size = static_cast<std::int64_t>(new_size);
    if (auto refused = mismatch(*stored, size, new_path, ffmpeg_path)) return std::unexpected(std::move(*refused));
    // A resolution the probe cannot give keeps the stored one.
    const std::string resolution = get_resolution(new_path, ffmpeg_path).value_or("");
    auto updated =
        resolution.empty()
            ? db->execute("UPDATE videos SET video_url = ?1, file_size = ?2 WHERE id = ?3", new_path, size, video_id)
            : db->execute("UPDATE videos SET video_url = ?1, resolution = ?2, file_size = ?3 WHERE id = ?4", new_path,
                          resolution, size, video_id);
    if (!updated) return std::unexpected(updated.error());
    return {};
}

std::expected<std::uint32_t, std::string> relink_folder(const std::string& old_path, const std::string& new_path,
                                                        ProgramState& state) {
    // The separator is added even to a path that ends in one, so a folder
    // given as "/" matches no stored path. "" is no folder either: its
    // prefix "/" would take in every path, so its range is left empty.
    const std::string old_prefix = old_path + "/";
    const std::string new_prefix = new_path + "/";
    const std::string range_end = old_path.empty() ? old_prefix : old_path + "0";

    auto db = state.db.lock();
    auto transaction = Transaction::begin(*db);
    if (!transaction) return std::unexpected(transaction.error());
    auto moved = db->execute(kRelinkMedia, old_prefix, new_prefix, range_end);
    if (!moved) return std::unexpected(moved.error());
    // A thumbnail or card entry that cannot move does not hold the media back.
    (void)db->execute(kRelinkThumbnails, old_prefix, new_prefix, range_end);
    (void)db->execute(kRelinkFolderCard, old_path, new_path);
    if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    return static_cast<std::uint32_t>(*moved);
}

}  // namespace rk
