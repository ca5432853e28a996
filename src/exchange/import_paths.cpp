/*
 * Rewrites paths from the exporting machine so that they fit this one, and reduces a path to a
 * short root. The constructor turns the user's mappings and the two data folders into replacement
 * lists, which do not change while paths are rewritten. Each call applies the mappings first and
 * the data folder replacement second, so the second step sees what the first produced. path_root()
 * stands apart and uses none of this state.
 */
#include "exchange/import_paths.hpp"

#include <algorithm>
#include <filesystem>

#include "core/ascii.hpp"
#include "core/data_layout.hpp"
#include "core/paths.hpp"

namespace rk {

namespace fs = std::filesystem;

namespace {

// `from` must not be empty: it would match at the same place for ever. The search resumes behind
// each match in the old text, so a `to` that contains `from` is not expanded again.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (; at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out.append(to);
        done = at + from.size();
    }
    out.append(text, done);
    text = std::move(out);
}

// "C:\..." or "C:/...", or a network folder "\\host\share".
bool is_windows_absolute(std::string_view path) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const bool drive = path.size() >= 3 && letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || path.starts_with("\\\\");
}

std::string windows_join(const std::string& folder, std::string_view name) {
    return folder.ends_with('\\') || folder.ends_with('/') ? folder + std::string(name)
                                                           : folder + "\\" + std::string(name);
}

}  // namespace

PathRemapper::PathRemapper(const std::vector<PathMapping>& mappings, const std::string& source_app_data_dir,
                           const std::string& data_folder) {
    for (const auto& mapping : mappings)
        if (!mapping.from.empty()) rules_.push_back(mapping);
    // Only an absolute folder: "." (the fallback data folder) or "" would
    // rewrite every path.
    windows_source_ = is_windows_absolute(source_app_data_dir);
    // The Windows test comes first because a POSIX path does not count "C:\App" as absolute.
    // Returning here leaves the folder list empty, and only the mappings apply.
    if (!windows_source_ && !fs::path(source_app_data_dir).is_absolute()) return;
    const auto here = [&](std::string_view name) { return path_text(fs::path(data_folder) / name); };
    const auto there = [&](std::string_view name) {
        return windows_source_ ? windows_join(source_app_data_dir, name)
                               : path_text(fs::path(source_app_data_dir) / name);
    };
    // The order matters: the whole folder also matches wherever one of its subfolders does, so it
    // stands last.
    source_folders_ = {{there(kCardImageFolder), here(kCardImageFolder)},
                       {there(kThumbnailFolder), here(kThumbnailFolder)},
                       {source_app_data_dir, data_folder}};
}

// One left-to-right pass: text just written is never matched again, so a
// data folder whose name begins with the old one's is not rewritten twice.
// Where several folders match at one place, the more specific wins. After a
// Windows folder the rest of the path is written with "/", so that it
// names the file extracted here.
std::string PathRemapper::replace_source_folders(const std::string& path) const {
    std::string out;
    std::size_t done = 0;
    bool after_windows_folder = false;
    // The flag still describes the folder before this stretch, so text ahead of the first match
    // keeps its backslashes. With "C:\App" moved to "/d", "C:\App\x\y.png" becomes "/d" and then
    // "/x/y.png".
    const auto copy_up_to = [&](std::size_t end) {
        const std::size_t start = out.size();
        out.append(path, done, end - done);
        if (after_windows_folder) std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\\', '/');
    };
    for (;;) {
        std::size_t at = std::string::npos;
        const PathMapping* found = nullptr;
        // The strict comparison lets the earlier list entry win when two match at the same place.
        for (const auto& folder : source_folders_)
            if (const std::size_t next = path.find(folder.from, done); next < at) {
                at = next;
                found = &folder;
            }
        if (found == nullptr) break;
        copy_up_to(at);
        out += found->to;
        done = at + found->from.size();
        after_windows_folder = windows_source_;
    }
    copy_up_to(path.size());
    return out;
}

// Mappings run in order, each on the result of the one before: with a to b and then b to c, "a"
// ends as "c".
std::string PathRemapper::operator()(std::string path) const {
    for (const auto& rule : rules_) replace_all(path, rule.from, rule.to);
    if (!source_folders_.empty()) path = replace_source_folders(path);
    return path;
}

// Gives "C:\Users\me" for "C:/Users/me/x", "D:" for "D:\x\y", "/home/me" for "/home/me/x" and
// "mnt" for "/mnt/x". The pieces are views into `s`, which must stay unchanged while they are
// used.
std::string path_root(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '/', '\\');
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= s.size();) {
        // Without the min, a missing separator would make `end + 1` wrap to 0 and the loop start
        // over.
        const std::size_t end = std::min(s.find('\\', start), s.size());
        // Empty pieces are dropped, so leading and doubled separators leave no trace:
        // "\\host\share" gives "host".
        if (end > start) pieces.push_back(std::string_view(s).substr(start, end - start));
        start = end + 1;
    }
    // Text that is empty or all separators comes back with backslashes, "/" as "\".
    if (pieces.empty()) return s;
    if (pieces[0].size() == 2 && pieces[0][1] == ':') {
        if (pieces.size() > 2 && equals_ignoring_ascii_case(pieces[1], "users"))
            return std::string(pieces[0]) + "\\Users\\" + std::string(pieces[2]);
        return std::string(pieces[0]);
    }
    if (pieces.size() == 1) return std::string(pieces[0]);
    if (equals_ignoring_ascii_case(pieces[0], "users") || equals_ignoring_ascii_case(pieces[0], "home"))
        return "/" + std::string(pieces[0]) + "/" + std::string(pieces[1]);
    return std::string(pieces[0]);
}

}  // namespace rk
