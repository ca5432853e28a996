#pragma once
// Files that work cut short by a crash or a kill leaves behind: the
// temporary files that writes put beside their targets until the rename.
#include <filesystem>
#include <string_view>

namespace rk {

// Whether `name` is one of the core's temporary files: hidden, and ending in
// ".partial" (a file written whole, an archive, a library backup),
// ".partial-journal" (the database engine's journal beside a backup) or
// ".partial.webp" (an image ffmpeg makes).
bool is_partial_file_name(std::string_view name);

// Removes the temporary files left in `folder` (not in its subfolders);
// only regular files are touched.
void remove_partial_files(const std::filesystem::path& folder);

// Removes `path` when it is a regular file with a temporary file's name.
void remove_partial_file(const std::filesystem::path& path);

}  // namespace rk
