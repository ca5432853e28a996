/*
 * Decides by name and file type whether a path is a leftover temporary file and deletes it, for
 * one path or for each entry of a folder, passing over failures in silence.
 */
#include "core/leftovers.hpp"

#include <system_error>

namespace rk {

namespace fs = std::filesystem;

bool is_partial_file_name(std::string_view name) {
    return name.size() > 1 && name.starts_with('.') &&
           (name.ends_with(".partial") || name.ends_with(".partial-journal") || name.ends_with(".partial.webp"));
}

void remove_partial_file(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link with a matching name is kept.
    if (is_partial_file_name(path.filename().string()) && fs::is_regular_file(fs::symlink_status(path, ec)))
        fs::remove(path, ec);
}

void remove_partial_files(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        remove_partial_file(it->path());
}

}  // namespace rk
