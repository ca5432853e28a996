#pragma once
// The external media player: the program the user chose for files the page
// cannot play. Its path lives in the page's settings and comes with each call.
#include <expected>
#include <string>

namespace rk {

// Starts the player on one media file and leaves it running; the file itself
// is not examined.
std::expected<void, std::string> open_with_external_player(const std::string& player_exe,
                                                           const std::string& video_path);

// The player's file name for the settings dialog, once the path names a file.
std::expected<std::string, std::string> validate_external_player_path(const std::string& path);

}  // namespace rk
