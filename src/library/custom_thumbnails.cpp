/*
 * Keeps a video's thumbnail file and the two columns that describe it in step. The file's path is
 * worked out from the data folder and the video's id, so both commands check the id before
 * building it. Each changes the file first and the record second, and takes the database lock only
 * for that one update.
 */
#include "library/custom_thumbnails.hpp"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/base64.hpp"
#include "core/database.hpp"
#include "core/paths.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"
#include "scanner/thumbnails.hpp"

namespace rk {

std::expected<std::string, std::string> save_frame_as_thumbnail(const std::string& video_id,
                                                                const std::string& base64_data,
                                                                const std::optional<bool>& is_custom,
                                                                ProgramState& state) {
    if (auto usable = check_video_id_for_file_name(video_id); !usable) return std::unexpected(usable.error());
    if (auto folder = ensure_thumbnails_folder(state.data_folder); !folder) return std::unexpected(folder.error());
    const std::filesystem::path file = thumbnail_file(state.data_folder, video_id);
    // Decoded before the file is touched, so malformed text leaves the present image and the
    // record as they were.
    auto bytes = decode_base64(base64_data);
    if (!bytes) return std::unexpected("Base64 decode error: " + bytes.error());
    // Written beside the old image and renamed over it: a failed write keeps
    // the old image, which the record still names.
    if (auto written = platform::replace_file(file.string(), *bytes); !written)
        return std::unexpected("Write error: " + os_error_text(written.error()));
    const std::string stored = path_text(file);
    // An absent mark counts as not custom. The column holds a number, 1 or 0.
    const std::int32_t mark = is_custom.value_or(false) ? 1 : 0;
    if (auto recorded = state.db.lock()->execute(
            "UPDATE videos SET thumbnail_url = ?1, custom_thumbnail = ?2 WHERE id = ?3", stored, mark, video_id);
        !recorded)
        return std::unexpected(recorded.error());
    return stored;
}

std::expected<void, std::string> clear_custom_thumbnail(const std::string& video_id, ProgramState& state) {
    if (auto usable = check_video_id_for_file_name(video_id); !usable) return std::unexpected(usable.error());
    std::error_code ignored;  // a file already gone, or one that stays, does not stop the record
    std::filesystem::remove(thumbnail_file(state.data_folder, video_id), ignored);
    // The url becomes empty text, not NULL, the same value register_video_manually gives a video
    // without an image. The mark is reset with it, so no record claims a custom image it no longer
    // names.
    if (auto cleared = state.db.lock()->execute(
            "UPDATE videos SET thumbnail_url = '', custom_thumbnail = 0 WHERE id = ?1", video_id);
        !cleared)
        return std::unexpected(cleared.error());
    return {};
}

}  // namespace rk
