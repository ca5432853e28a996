#include "playback/external_player.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/utf8.hpp"
#include "platform/process.hpp"
#include "scanner/media_kinds.hpp"

namespace rk {

namespace {

// Metadata read through links: a missing path, an unreadable one and a folder all fail.
bool names_regular_file(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// An argument naming a file as a path that cannot be mistaken for anything
// else: a bare name would be looked up on PATH (running another program than
// the one checked), and a name beginning with "-" read as an option.
std::string as_path_argument(const std::string& path) {
    const bool bare_name = path.find('/') == std::string::npos;
    return bare_name || path.starts_with('-') ? "./" + path : path;
}

}  // namespace

std::expected<void, std::string> open_with_external_player(const std::string& player_exe,
                                                           const std::string& video_path) {
    if (!names_regular_file(player_exe)) return std::unexpected("External player executable not found");
    auto started = platform::start_detached(as_path_argument(player_exe), {as_path_argument(video_path)});
    if (!started) return std::unexpected("Failed to launch external player: " + started.error());
    return {};
}

std::expected<std::string, std::string> validate_external_player_path(const std::string& path) {
    std::error_code ec;
    const auto metadata = std::filesystem::status(path, ec);
    if (ec) return std::unexpected("File does not exist");
    if (!std::filesystem::is_regular_file(metadata)) return std::unexpected("Not a file");
    const auto name = file_name_component(path);
    if (!name || !is_valid_utf8(*name)) return std::string();
    return std::string(*name);
}

}  // namespace rk
