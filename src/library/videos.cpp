#include "library/videos.hpp"

#include <fmt/format.h>

#include <iostream>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/paths.hpp"
#include "library/card_images.hpp"
#include "library/names.hpp"
#include "library/statements.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

void write_json(JsonWriter& out, const MissingPaths& missing) {
    out.begin_object().key("missing_video_ids").begin_array();
    for (const auto& id : missing.missing_video_ids) out.value(id);
    out.end_array().key("missing_folder_paths").begin_array();
    for (const auto& folder : missing.missing_folder_paths) out.value(folder);
    out.end_array().end_object();
}

DbResult<std::vector<DuplicateCandidate>> check_duplicates(const std::string& video_id, ProgramState& state) {
    struct Target {
        std::int64_t duration;
        std::optional<std::int64_t> file_size;
    };
    auto db = state.db.lock();
    auto target = db->query_row(
        "SELECT duration, file_size FROM videos WHERE id = ?1",
        [](const Statement& row) -> DbResult<Target> {
            auto duration = row.int64(0);
            if (!duration) return std::unexpected(duration.error());
            auto size = row.int64(1);
            return Target{*duration, size ? std::optional(*size) : std::nullopt};
        },
        video_id);
    if (!target) return std::unexpected(target.error());
    std::vector<DuplicateCandidate> candidates;
    if (!target->file_size) return candidates;
    auto found = db->for_each_row(
        "SELECT id, title, duration, file_size FROM videos WHERE id != ?1 AND duration = ?2 AND file_size = ?3",
        [&](const Statement& row) -> DbResult<void> {
            auto candidate = read_duplicate_candidate(row);
            if (!candidate) return std::unexpected(candidate.error());
            candidates.push_back(std::move(*candidate));
            return {};
        },
        video_id, target->duration, *target->file_size);
    if (!found) return std::unexpected(found.error());
    return candidates;
}

DbResult<void> update_video_rating(const std::string& video_id, std::int32_t rating, ProgramState& state) {
    return state.db.lock()->run("UPDATE videos SET rating = ?1 WHERE id = ?2", rating, video_id);
}

DbResult<void> update_video_position(const std::string& video_id, double position, ProgramState& state) {
    return state.db.lock()->run("UPDATE videos SET last_position = ?1 WHERE id = ?2", position, video_id);
}

DbResult<double> get_video_position(const std::string& video_id, ProgramState& state) {
    return state.db.lock()->query_row(
        "SELECT last_position FROM videos WHERE id = ?1", [](const Statement& row) { return row.real(0); }, video_id);
}

namespace {

// Trimmed text, or none when nothing is left.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view trimmed = trim_white_space(*text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

}  // namespace

DbResult<void> update_video_metadata(const std::string& video_id, const std::optional<std::string>& artist,
                                     const std::optional<std::string>& album, ProgramState& state) {
    return state.db.lock()->run("UPDATE videos SET artist = ?1, album = ?2 WHERE id = ?3", trimmed_or_none(artist),
                                trimmed_or_none(album), video_id);
}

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

}  // namespace

std::expected<std::string, std::string> rename_video(const std::string& video_id, const std::string& new_name,
                                                     ProgramState& state) {
    if (auto refusal = refuse_file_name(new_name)) return std::unexpected(std::move(*refusal));
    auto db = state.db.lock();
    auto old_path =
        db->query_row("SELECT video_url FROM videos WHERE id = ?1", [](const Statement& row) { return row.text(0); },
                      video_id);
    if (!old_path) return std::unexpected(old_path.error());

    const std::string file_name = fmt::format("{}.{}", new_name, extension_of(*old_path));
    const std::string folder = folder_of_file(*old_path);
    if (folder.empty()) return std::unexpected("Cannot determine parent directory");
    const std::string new_path = folder == "/" ? "/" + file_name : folder + "/" + file_name;

    // The file is renamed under the lock, never over another file.
    const bool move_file = new_path != *old_path && platform::path_exists(*old_path);
    if (move_file) {
        if (auto moved = platform::rename_no_replace(*old_path, new_path); !moved) {
            if (moved.error() == EEXIST)
                return std::unexpected(fmt::format("Failed to rename file: {} already exists", new_path));
            return std::unexpected("Failed to rename file: " + os_error_text(moved.error()));
        }
    }
    auto updated = db->run("UPDATE videos SET title = ?1, video_url = ?2 WHERE id = ?3", new_name, new_path, video_id);
    if (!updated) {
        // The record keeps the old path, so the file takes its old name back.
        if (move_file) {
            if (auto back = platform::rename_no_replace(new_path, *old_path); !back)
                std::cerr << "[rename] could not restore " << *old_path << ": " << os_error_text(back.error())
                          << std::endl;
        }
        return std::unexpected(updated.error());
    }
    return new_path;
}

DbResult<std::uint32_t> delete_videos(const std::vector<std::string>& video_ids, ProgramState& state) {
    const std::filesystem::path data_folder = state.data_folder;
    auto db = state.db.lock();
    std::uint32_t deleted = 0;
    std::set<std::string, std::less<>> emptied_folders;  // folders that lost a record

    ReusedStatement delete_tags(*db, "DELETE FROM video_tags WHERE video_id = ?1");
    ReusedStatement delete_entries(*db, "DELETE FROM playlist_videos WHERE video_id = ?1");
    ReusedStatement delete_video(*db, "DELETE FROM videos WHERE id = ?1");
    for (const auto& id : video_ids) {
        struct Files {
            std::string thumbnail;
            std::string media;
        };
        auto files = db->query_row(
            "SELECT thumbnail_url, video_url FROM videos WHERE id = ?1",
            [](const Statement& row) -> DbResult<Files> {
                auto thumbnail = row.text(0);
                if (!thumbnail) return std::unexpected(thumbnail.error());
                auto media = row.text(1);
                if (!media) return std::unexpected(media.error());
                return Files{std::move(*thumbnail), std::move(*media)};
            },
            id);
        if (files) {
            remove_thumbnail_file(files->thumbnail, data_folder);
            if (auto folder = folder_of_file(files->media); !folder.empty()) emptied_folders.insert(std::move(folder));
        }
        // Children first: the links' references have no delete action. A
        // failed link deletion shows in the record's own deletion.
        (void)delete_tags.execute(id);
        (void)delete_entries.execute(id);
        auto removed = delete_video.execute(id);
        if (!removed) return std::unexpected(removed.error());
        deleted += static_cast<std::uint32_t>(*removed);
    }
    delete_tags.release();
    delete_entries.release();
    delete_video.release();

    // Folders still holding a record keep their card.
    auto remaining = db->for_each_row("SELECT video_url FROM videos", [&](const Statement& row) -> DbResult<void> {
        if (emptied_folders.empty()) return {};
        if (auto path = row.text(0)) {
            if (auto it = emptied_folders.find(folder_of_file(*path)); it != emptied_folders.end())
                emptied_folders.erase(it);
        }
        return {};
    });
    // An incomplete walk would take the cards of folders still in use.
    if (!remaining) return std::unexpected(remaining.error());

    std::vector<std::string> card_images;
    for (const auto& folder : emptied_folders) {
        auto card = db->query_row(
            "SELECT thumbnail_path FROM folder_thumbnails WHERE folder_path = ?1",
            [](const Statement& row) { return row.text(0); }, folder);
        if (card && !card->empty()) card_images.push_back(std::move(*card));
        (void)db->run("DELETE FROM folder_thumbnails WHERE folder_path = ?1", folder);
    }
    db.release();

    for (const auto& card : card_images) remove_card_image(card, data_folder);
    return deleted;
}

DbResult<MissingPaths> check_missing_paths(ProgramState& state) {
    auto db = state.db.lock();

    // Records grouped by folder, folders in order of first appearance.
    struct Group {
        std::string folder;
        std::vector<std::pair<std::string, std::string>> records;  // id, path
    };
    std::vector<Group> groups;
    {
        auto stmt = db->prepare("SELECT id, video_url FROM videos");
        if (!stmt) return std::unexpected(stmt.error());
        std::unordered_map<std::string, std::size_t> group_of;
        for (;;) {
            auto row = stmt->step();
            if (!row || !*row) break;  // a failed step ends the reading; what was read is tested
            auto id = stmt->text(0);
            auto path = stmt->text(1);
            if (!id || !path) continue;
            std::string folder = folder_of_file(*path);
            if (folder.empty()) continue;  // a path without a folder is never reported
            auto [it, added] = group_of.try_emplace(folder, groups.size());
            if (added) groups.push_back(Group{std::move(folder), {}});
            groups[it->second].records.emplace_back(std::move(*id), std::move(*path));
        }
    }

    MissingPaths missing;
    for (auto& group : groups) {
        if (!platform::path_exists(group.folder)) {
            missing.missing_folder_paths.push_back(std::move(group.folder));
            for (auto& record : group.records) missing.missing_video_ids.push_back(std::move(record.first));
            continue;
        }
        for (auto& record : group.records)
            if (!platform::path_exists(record.second)) missing.missing_video_ids.push_back(std::move(record.first));
    }
    return missing;
}

}  // namespace rk
