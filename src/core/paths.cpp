/*
 * Path helpers that work on the text alone, except for create_folders, which makes directories by
 * recursing towards the root.
 */
#include "core/paths.hpp"

#include "core/utf8.hpp"

namespace rk {

std::string folder_of_file(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::error_code create_folders(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directory(folder, ec);
    // Only a missing parent leads on to the recursion; success, an existing folder or another
    // error is the answer as it stands.
    if (ec != std::errc::no_such_file_or_directory) return ec;
    const auto parent = folder.parent_path();
    // Ends the recursion where no higher folder is left to try.
    if (parent.empty() || parent == folder) return ec;
    if (const auto failed = create_folders(parent)) return failed;
    std::filesystem::create_directory(folder, ec);
    return ec;
}

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

std::string path_from_text(std::string text) {
    if (holds_nul(text)) text.clear();
    return text;
}

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

}  // namespace rk
