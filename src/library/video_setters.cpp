/*
 * Reads and writes single columns of one video record, each function running one SQL statement on
 * the database that `state` shares, with the record's id bound last.
 */
#include "library/video_setters.hpp"

#include <string_view>

#include "core/names.hpp"

namespace rk {

DbResult<void> update_video_rating(const std::string& video_id, std::int32_t rating, ProgramState& state) {
    // The lock is a temporary, held until the statement has finished.
    return state.db.lock()->run("UPDATE videos SET rating = ?1 WHERE id = ?2", rating, video_id);
}

DbResult<void> update_video_position(const std::string& video_id, double position, ProgramState& state) {
    return state.db.lock()->run("UPDATE videos SET last_position = ?1 WHERE id = ?2", position, video_id);
}

DbResult<double> get_video_position(const std::string& video_id, ProgramState& state) {
    // An id without a record gives the no-rows error, not position 0.
    return state.db.lock()->query_row(
        "SELECT last_position FROM videos WHERE id = ?1", [](const Statement& row) { return row.real(0); }, video_id);
}

namespace {

// Trimmed text, or none when nothing is left.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view trimmed = trim_white_space(*text);
    // "  Live " becomes "Live"; "   " becomes none.
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace

DbResult<void> update_video_metadata(const std::string& video_id, const std::optional<std::string>& artist,
                                     const std::optional<std::string>& album, ProgramState& state) {
    // Both columns are written each time, so passing none for one clears its stored value.
    return state.db.lock()->run("UPDATE videos SET artist = ?1, album = ?2 WHERE id = ?3", trimmed_or_none(artist),
                                trimmed_or_none(album), video_id);
}

}  // namespace rk
