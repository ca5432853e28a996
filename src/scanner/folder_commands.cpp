/*
 * Sorts dropped paths into media and other files, and compares the media files found in folders
 * with the paths stored in the library. The folder functions hand a visitor to the scanner's walk
 * or listing, which calls back for each media file and logs unreadable names. Where the library
 * matters, its stored paths are first read into a set in one go, and each file found is then
 * looked up by exact string.
 */
#include "scanner/folder_commands.hpp"

#include <unordered_set>

#include "core/database.hpp"
#include "core/paths.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"
#include "scanner/media_kinds.hpp"
#include "scanner/walk.hpp"

namespace rk {

namespace {

using PathSet = std::unordered_set<std::string>;

// Every stored video_url; rows that are not UTF-8 text are skipped, and a
// failure part-way through the rows keeps the rows read before it.
DbResult<PathSet> read_stored_paths(ProgramState& state) {
    // The lock is held until the function returns, so callers do their slow disk work on the
    // finished set without it.
    auto db = state.db.lock();
    auto stmt = db->prepare("SELECT video_url FROM videos");
    if (!stmt) return std::unexpected(stmt.error());
    PathSet stored;
    for (auto row = stmt->step(); row && *row; row = stmt->step())
        if (auto text = stmt->text_view(0)) stored.emplace(*text);
    // Only a failed prepare is reported as an error; an empty library gives an empty set.
    return stored;
}

}  // namespace

// Both arrays are written even when empty, so a reader finds both keys.
void write_json(JsonWriter& out, const DroppedPaths& dropped) {
    out.begin_object().key("supported").begin_array();
    for (const auto& path : dropped.supported) out.value(path);
    out.end_array().key("unsupported").begin_array();
    for (const auto& path : dropped.unsupported) out.value(path);
    out.end_array().end_object();
}

// Keeps the order in which paths arrive and lists each path string once, across given files and
// walked folders alike: a file dropped beside its own folder appears once if both spell its path
// the same. A given path whose status cannot be read, or that is neither a regular file nor a
// folder, lands in neither list.
DroppedPaths expand_dropped_paths(const std::vector<std::string>& paths, AppHost& host) {
    DroppedPaths dropped;
    PathSet seen;
    const auto keep = [&](std::vector<std::string>& list, const std::string& path) {
        if (seen.insert(path).second) list.push_back(path);
    };
    // Only given paths are listed as unsupported; a walked name that is not
    // UTF-8 is told on the log, like the other walks'.
    const MediaVisitor visitor{
        [&](const std::string& path, std::string_view) { keep(dropped.supported, path); },
        log_unreadable_name(host.log()),
    };
    for (const auto& path : paths) {
        const auto status = platform::file_status(path);
        if (!status) continue;
        if (status->kind == platform::FileKind::regular) {
            if (!seen.insert(path).second) continue;
            (media_type_of_path(path) ? dropped.supported : dropped.unsupported).push_back(path);
        } else if (status->kind == platform::FileKind::folder) {
            walk_media_files(path, visitor);
        }
    }
    return dropped;
}

std::expected<std::vector<std::string>, std::string> list_folder_media_files(const std::string& folder_path,
                                                                             AppHost& host) {
    const std::string folder = path_from_text(folder_path);
    // Tested before listing so that a missing folder gets its own message, quoting the text as the
    // caller gave it.
    if (!platform::is_folder(folder)) return std::unexpected("フォルダが見つかりません: " + folder_path);
    std::vector<std::string> files;
    auto listed = list_media_files(folder, {[&](const std::string& path, std::string_view) { files.push_back(path); },
                                            log_unreadable_name(host.log())});
    // A failed listing returns only the error; files already collected are discarded.
    if (!listed) return std::unexpected(os_error_text(listed.error()));
    return files;
}

std::expected<std::map<std::string, std::uint32_t>, std::string> count_unregistered_per_folder(
    const std::vector<std::string>& folder_paths, ProgramState& state, AppHost& host) {
    // One read serves all the folders. A failure here ends the call, since every file would
    // otherwise count as unregistered.
    auto stored = read_stored_paths(state);
    if (!stored) return std::unexpected(stored.error());
    std::map<std::string, std::uint32_t> counts;
    for (const auto& folder : folder_paths) {
        // A listing failure is ignored: the folder keeps what was counted up to then, possibly 0.
        // Each file adds 1 when it is not stored, so five files with three stored give 2.
        std::uint32_t count = 0;
        (void)list_media_files(path_from_text(folder),
                               {[&](const std::string& path, std::string_view) { count += !stored->contains(path); },
                                log_unreadable_name(host.log())});
        // Keyed by the caller's own text, not the converted path, so results can be matched to the
        // request. A folder given twice is listed twice, and the second count replaces the first.
        counts[folder] = count;
    }
    return counts;
}

// Uses the path as given, without the text conversion of the other folder calls. No error is
// reported: a failed walk returns whatever was found before it.
std::vector<std::string> get_unprocessed_files(const std::string& path, ProgramState& state, AppHost& host) {
    // A path the library cannot be asked about counts as not stored.
    const PathSet stored = read_stored_paths(state).value_or(PathSet{});
    std::vector<std::string> files;
    walk_media_files(path, {[&](const std::string& found, std::string_view) {
                                if (!stored.contains(found)) files.push_back(found);
                            },
                            log_unreadable_name(host.log())});
    return files;
}

}  // namespace rk
