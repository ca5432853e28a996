/*
 * Inserts new video records through one reusable statement and reads from the file system the
 * creation time and size that such a record stores.
 */
#include "scanner/video_rows.hpp"

#include "core/timestamps.hpp"
#include "platform/platform.hpp"

namespace rk {

VideoRowInsert::VideoRowInsert(Database& db)
    : statement_(db,
                 "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, resolution, "
                 "file_size, media_type, artist, album, needs_external_player) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)") {}

DbResult<void> VideoRowInsert::insert(const NewVideoRow& row) {
    // The values are bound by position, so their order must follow the column list in the
    // constructor, and a new column needs a change in both places. The flag is stored as 0 or 1.
    auto done = statement_.execute(row.id, row.title, row.duration, row.thumbnail_url, row.video_url, row.created_at,
                                   row.resolution, row.file_size, row.media_type, row.artist, row.album,
                                   std::int32_t{row.needs_external_player ? 1 : 0});
    if (!done) return std::unexpected(done.error());
    return {};
}

std::string created_at_of(const std::string& path) {
    const auto born = platform::file_creation_time(path);
    return born ? format_timestamp(*born) : now_timestamp();
}

std::int64_t file_size_of(const std::string& path) {
    const auto status = platform::file_status(path);
    // The kind is tested because folders and devices also report a size, which would say nothing
    // about media.
    return status && status->kind == platform::FileKind::regular ? static_cast<std::int64_t>(status->size) : 0;
}

}  // namespace rk
