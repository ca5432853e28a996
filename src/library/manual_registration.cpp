#include "library/manual_registration.hpp"

#include <filesystem>
#include <string_view>

#include "core/base64.hpp"
#include "core/database.hpp"
#include "core/ids.hpp"
#include "core/paths.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"
#include "scanner/media_kinds.hpp"
#include "scanner/thumbnails.hpp"
#include "scanner/video_rows.hpp"

namespace rk {

namespace {

namespace fs = std::filesystem;

// The stored path reaches the tools and the media server later, which read
// a path only up to a NUL: such a path would stand for another file.
constexpr std::string_view kPathHoldsNul = "Invalid path: a path holding a NUL names no file";

bool is_registered(Database& db, const std::string& path) {
    // A failed lookup counts as none; the unique index still refuses a second row.
    auto found = db.query_row(
        "SELECT id FROM videos WHERE video_url = ?1", [](const Statement& row) { return row.text(0); }, path);
    return found.has_value();
}

// Writes the page's thumbnail for the new record; answers its stored path.
std::expected<std::string, std::string> write_thumbnail(const fs::path& data_folder, const std::string& video_id,
                                                        const std::string& base64_thumb) {
    auto bytes = decode_base64(base64_thumb);
    if (!bytes) return std::unexpected(bytes.error());
    const fs::path file = thumbnail_file(data_folder, video_id);
    if (auto written = platform::write_new_file(file.string(), *bytes); !written)
        return std::unexpected(os_error_text(written.error()));
    return path_text(file);
}

}  // namespace

std::expected<std::string, std::string> register_video_manually(const std::string& path, std::int64_t duration,
                                                                const std::string& resolution,
                                                                const std::string& base64_thumb,
                                                                const std::optional<bool>& needs_external_player,
                                                                ProgramState& state) {
    if (holds_nul(path)) return std::unexpected(std::string(kPathHoldsNul));
    // Held to the answer, so nothing gets in between the lookup and the insert.
    auto db = state.db.lock();
    if (is_registered(*db, path)) return std::string();
    if (auto folder = ensure_thumbnails_folder(state.data_folder); !folder) return std::unexpected(folder.error());

    const std::string id = new_uuid_v4();
    const std::string_view media_type = media_type_of_path(path).value_or(kVideoKind);
    std::string thumbnail_url;
    if (media_type != kAudioKind && !base64_thumb.empty()) {
        auto written = write_thumbnail(state.data_folder, id, base64_thumb);
        if (!written) return std::unexpected(written.error());
        thumbnail_url = std::move(*written);
    }
    // A path that names no readable file is registered all the same, with
    // size 0 and the time of the call.
    auto inserted = VideoRowInsert(*db).insert({.id = id,
                                                .title = title_of(path),
                                                .duration = duration,
                                                .thumbnail_url = std::move(thumbnail_url),
                                                .video_url = path,
                                                .created_at = created_at_of(path),
                                                .resolution = resolution,
                                                .file_size = file_size_of(path),
                                                .media_type = media_type,
                                                .needs_external_player = needs_external_player.value_or(false)});
    if (!inserted) return std::unexpected(inserted.error());
    return id;
}

}  // namespace rk
