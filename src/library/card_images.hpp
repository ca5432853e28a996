#pragma once
// Card images (tag and folder tiles) and the other image files the core
// keeps under the data folder, and the folder card lookup.
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/program_state.hpp"

namespace rk {

// Folders of the data folder that hold the core's own image files.
inline constexpr std::string_view kThumbnailFolder = "thumbnails";
inline constexpr std::string_view kCardImageFolder = "card_thumbnails";

// The one routine that deletes a card image: removes the file only when it
// lies inside `card_thumbnails` of the data folder, judged on the paths as
// the file system resolves them (links and ".." cannot lead out). Reports
// nothing; callers call it after the change is committed and the lock
// released.
void remove_card_image(std::string_view card_path, const std::filesystem::path& data_folder);

// The same rule for a video's thumbnail and the folder `thumbnails`.
void remove_thumbnail_file(std::string_view thumbnail_path, const std::filesystem::path& data_folder);

// Folder key -> card image path, every row of folder_thumbnails.
using FolderCards = std::map<std::string, std::string>;
std::expected<FolderCards, std::string> get_folder_thumbnails(ProgramState& state);

}  // namespace rk
