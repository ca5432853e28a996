#include "library/video_rename.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "core/data_layout.hpp"
#include "core/database.hpp"
#include "core/paths.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

namespace {

// The extension a renamed file keeps: after the last "." of the path's last
// name; "mp4" when the name has none (or only a leading one, or is "..").
std::string_view extension_of(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (name == ".." || dot == std::string_view::npos || dot == 0) return "mp4";
    return name.substr(dot + 1);
}

// A new name must make one file name in the same folder.
std::optional<std::string> refuse_file_name(std::string_view name) {
    if (name.empty()) return "Invalid name: the new name is empty";
    if (name == "." || name == "..") return "Invalid name: the new name cannot be \".\" or \"..\"";
    if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return "Invalid name: the new name cannot contain \"/\" or NUL characters";
    return std::nullopt;
}

// A rename under way, written (as kRenameNote) before the file moves and
// removed once the record names the new path: a crash in between is
// finished at the next start (finish_interrupted_rename).
struct RenameNote {
    std::string video_id;
    std::string old_path;
    std::string new_path;
    std::string new_title;
};

std::expected<void, int> write_note(const std::filesystem::path& data_folder, const RenameNote& note) {
    const nlohmann::json json{{"videoId", note.video_id},
                              {"oldPath", note.old_path},
                              {"newPath", note.new_path},
                              {"newTitle", note.new_title}};
    return platform::replace_file((data_folder / kRenameNote).string(), json.dump());
}

void remove_note(const std::filesystem::path& data_folder) {
    std::error_code ec;
    std::filesystem::remove(data_folder / kRenameNote, ec);
}

// The note left by an interrupted rename; one that cannot be read is removed,
// as the crash came before the file moved.
std::optional<RenameNote> read_note(const std::filesystem::path& data_folder) {
    std::ifstream file(data_folder / kRenameNote, std::ios::binary);
    if (!file) return std::nullopt;
    const auto json = nlohmann::json::parse(file, nullptr, false);
    const auto text = [&json](const char* key) {
        const auto found = json.is_object() ? json.find(key) : json.end();
        return found != json.end() && found->is_string() ? found->get<std::string>() : std::string();
    };
    RenameNote note{text("videoId"), text("oldPath"), text("newPath"), text("newTitle")};
    if (note.video_id.empty() || note.old_path.empty() || note.new_path.empty() || note.new_title.empty()) {
        remove_note(data_folder);
        return std::nullopt;
    }
    return note;
}

DbResult<void> store_name(Database& db, const std::string& video_id, const std::string& title,
                          const std::string& path) {
    return db.run("UPDATE videos SET title = ?1, video_url = ?2 WHERE id = ?3", title, path, video_id);
}

}  // namespace

std::expected<std::string, std::string> rename_video(const std::string& video_id, const std::string& new_name,
                                                     ProgramState& state, AppHost& host) {
    if (auto refusal = refuse_file_name(new_name)) return std::unexpected(std::move(*refusal));
    auto db = state.db.lock();
    auto old_path = db->query_row(
        "SELECT video_url FROM videos WHERE id = ?1", [](const Statement& row) { return row.text(0); }, video_id);
    if (!old_path) return std::unexpected(old_path.error());

    const std::string file_name = fmt::format("{}.{}", new_name, extension_of(*old_path));
    const std::string folder = folder_of_file(*old_path);
    if (folder.empty()) return std::unexpected("Cannot determine parent directory");
    const std::string new_path = folder == "/" ? "/" + file_name : folder + "/" + file_name;

    if (new_path == *old_path || !platform::path_exists(*old_path)) {
        if (auto stored = store_name(*db, video_id, new_name, new_path); !stored)
            return std::unexpected(stored.error());
        return new_path;
    }
    // The file is renamed under the lock, never over anything else.
    const RenameNote note{video_id, *old_path, new_path, new_name};
    if (auto noted = write_note(state.data_folder, note); !noted)
        return std::unexpected("Failed to rename file: " + os_error_text(noted.error()));
    if (auto moved = platform::rename_no_replace(*old_path, new_path); !moved) {
        remove_note(state.data_folder);
        if (moved.error() == EEXIST)
            return std::unexpected(fmt::format("Failed to rename file: {} already exists", new_path));
        return std::unexpected("Failed to rename file: " + os_error_text(moved.error()));
    }
    if (auto stored = store_name(*db, video_id, new_name, new_path); !stored) {
        // The record keeps the old path, so the file takes its old name back;
        // should that fail too, the note stays for the next start.
        if (auto back = platform::rename_no_replace(new_path, *old_path); !back) {
            host.log().err(fmt::format("[rename] could not restore {}: {}", *old_path, os_error_text(back.error())));
            return std::unexpected(stored.error());
        }
        remove_note(state.data_folder);
        return std::unexpected(stored.error());
    }
    remove_note(state.data_folder);
    return new_path;
}

void finish_interrupted_rename(ProgramState& state, LogSink& log) {
    const auto note = read_note(state.data_folder);
    if (!note) return;
    auto db = state.db.lock();
    auto stored = db->query_row(
        "SELECT video_url FROM videos WHERE id = ?1", [](const Statement& row) { return row.text(0); }, note->video_id);
    if (!stored && stored.error().message != kNoRowsMessage) {
        log.err("[rename] left for the next start: " + stored.error().message);
        return;
    }
    // The file moved, the record did not follow.
    if (stored && *stored == note->old_path && !platform::path_exists(note->old_path) &&
        platform::path_exists(note->new_path)) {
        if (auto done = store_name(*db, note->video_id, note->new_title, note->new_path); !done) {
            log.err("[rename] left for the next start: " + done.error().message);
            return;
        }
    }
    remove_note(state.data_folder);
}

}  // namespace rk
