#pragma once
// Card images (tag and folder tiles) and the other image files the core
// keeps under the data folder, the commands that set and clear card images,
// and the folder card lookup.
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/program_state.hpp"

namespace rk {

// The one routine that deletes a card image: removes the file only when it
// lies inside `card_thumbnails` of the data folder, judged on the paths as
// the file system resolves them (links and ".." cannot lead out). Reports
// nothing; callers call it after the change is committed and the lock
// released.
void remove_card_image(std::string_view card_path, const std::filesystem::path& data_folder);

// The same rule for a video's thumbnail and the folder `thumbnails`.
void remove_thumbnail_file(std::string_view thumbnail_path, const std::filesystem::path& data_folder);

// Writes the image the page sent (base64 of its WebP bytes) as a new card
// image file with a fresh name; answers its path text.
std::expected<std::string, std::string> save_card_image(const std::filesystem::path& data_folder,
                                                        std::string_view base64_image);

// Each set command saves the new image before it names it in the record and
// removes the image named before only after that; answers the new path.
std::expected<std::string, std::string> set_tag_thumbnail(const std::string& tag_id, const std::string& base64_image,
                                                          ProgramState& state);
std::expected<void, std::string> clear_tag_thumbnail(const std::string& tag_id, ProgramState& state);
std::expected<std::string, std::string> set_folder_thumbnail(const std::string& folder_path,
                                                             const std::string& base64_image, ProgramState& state);
std::expected<void, std::string> clear_folder_thumbnail(const std::string& folder_path, ProgramState& state);

// Folder key -> card image path, every row of folder_thumbnails.
using FolderCards = std::map<std::string, std::string>;
std::expected<FolderCards, std::string> get_folder_thumbnails(ProgramState& state);

}  // namespace rk
