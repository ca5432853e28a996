#include "library/videos.hpp"

#include <fmt/format.h>

#include <iostream>
#include <set>
#include <string_view>
#include <unordered_map>

#include "core/os_error.hpp"
#include "core/paths.hpp"
#include "library/card_images.hpp"
#include "library/names.hpp"
#include "library/statements.hpp"
#include "platform/platform.hpp"

namespace rk {

void write_json(JsonWriter& out, const MissingPaths& missing) {
    out.begin_object().key("missing_video_ids").begin_array();
    for (const auto& id : missing.missing_video_ids) out.value(id);
    out.end_array().key("missing_folder_paths").begin_array();
    for (const auto& folder : missing.missing_folder_paths) out.value(folder);
    out.end_array().end_object();
}

namespace {

constexpr const char* kListVideos =
    "SELECT id, title, duration, thumbnail_url, video_url, created_at, rating, resolution, file_size, "
    "media_type, artist, album, last_position, needs_external_player, custom_thumbnail "
    "FROM videos ORDER BY created_at DESC";
constexpr const char* kListVideoTags =
    "SELECT vt.video_id, t.id, t.name, t.category, t.representative_thumbnail "
    "FROM tags t JOIN video_tags vt ON t.id = vt.tag_id";

// Answer bytes reserved per record beyond its tags; the buffer only grows
// past it for unusually long texts, and pages never written cost nothing.
constexpr std::size_t kReservedPerVideo = 1024;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// Every tag link of the library: each tag once, and per record the tags it
// carries, in the order the engine gives.
struct TagLinks {
    std::vector<Tag> tags;
    TextMap<std::uint32_t> tag_index;
    TextMap<std::vector<std::uint32_t>> tags_of_video;
    std::size_t json_bytes = 0;
};

DbResult<void> read_tag_links(Database& db, TagLinks& links) {
    std::vector<std::size_t> tag_json_bytes;
    return db.for_each_row(kListVideoTags, [&](const Statement& row) -> DbResult<void> {
        // Every column strictly, on every row.
        auto video_id = row.text_view(0);
        if (!video_id) return std::unexpected(video_id.error());
        auto tag_id = row.text_view(1);
        if (!tag_id) return std::unexpected(tag_id.error());
        for (int column : {2, 3}) {
            if (auto text = row.text_view(column); !text) return std::unexpected(text.error());
        }
        if (sqlite3_column_type(row.handle(), 4) != SQLITE_NULL) {
            if (auto text = row.text_view(4); !text) return std::unexpected(text.error());
        }
        auto known = links.tag_index.find(*tag_id);
        if (known == links.tag_index.end()) {
            auto tag = read_tag(row, 1);
            if (!tag) return std::unexpected(tag.error());
            JsonWriter json;
            write_json(json, *tag);
            tag_json_bytes.push_back(json.str().size() + 1);
            known = links.tag_index.emplace(tag->id, static_cast<std::uint32_t>(links.tags.size())).first;
            links.tags.push_back(std::move(*tag));
        }
        auto carried = links.tags_of_video.find(*video_id);
        if (carried == links.tags_of_video.end())
            carried = links.tags_of_video.emplace(std::string(*video_id), std::vector<std::uint32_t>{}).first;
        carried->second.push_back(known->second);
        links.json_bytes += tag_json_bytes[known->second];
        return {};
    });
}

}  // namespace

std::expected<JsonText, std::string> get_videos(ProgramState& state) {
    auto db = state.db.lock();
    // The links come first so that each record is written once, whole, as
    // it is read; a failure of either statement discards everything.
    const auto count = db->query_row("SELECT COUNT(*) FROM videos", [](const Statement& row) { return row.int64(0); });
    const auto videos = static_cast<std::size_t>(std::max<std::int64_t>(count.value_or(0), 0));
    TagLinks links;
    links.tags_of_video.reserve(videos);
    if (auto tagged = read_tag_links(*db, links); !tagged) {
        // The listing's own failure is the one to answer when both fail.
        if (auto listed = db->for_each_row(kListVideos, [](const Statement& row) -> DbResult<void> {
                auto video = read_video(row);
                if (!video) return std::unexpected(video.error());
                return {};
            });
            !listed)
            return db_failure(listed.error());
        return db_failure(tagged.error());
    }

    JsonWriter out;
    out.reserve(videos * kReservedPerVideo + links.json_bytes);
    out.begin_array();
    std::size_t listed_count = 0;
    Video video;  // one record, refilled row by row
    auto listed = db->for_each_row(kListVideos, [&](const Statement& row) -> DbResult<void> {
        if (auto read = read_video_into(row, video); !read) return read;
        if (auto carried = links.tags_of_video.find(video.id); carried != links.tags_of_video.end()) {
            video.tags.resize(carried->second.size());
            for (std::size_t i = 0; i < carried->second.size(); ++i) video.tags[i] = links.tags[carried->second[i]];
        }
        out.prefault(kReservedPerVideo);
        write_json(out, video);
        ++listed_count;
        return {};
    });
    if (!listed) return db_failure(listed.error());
    out.end_array();

    std::cout << "Backend: Found " << listed_count << " videos in database" << std::endl;
    return JsonText{std::move(out).str()};
}

std::expected<std::vector<DuplicateCandidate>, std::string> check_duplicates(const std::string& video_id,
                                                                             ProgramState& state) {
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
    if (!target) return db_failure(target.error());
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
    if (!found) return db_failure(found.error());
    return candidates;
}

std::expected<void, std::string> update_video_rating(const std::string& video_id, std::int32_t rating,
                                                     ProgramState& state) {
    auto db = state.db.lock();
    if (auto done = db->execute("UPDATE videos SET rating = ?1 WHERE id = ?2", rating, video_id); !done)
        return db_failure(done.error());
    return {};
}

std::expected<void, std::string> update_video_position(const std::string& video_id, double position,
                                                       ProgramState& state) {
    auto db = state.db.lock();
    if (auto done = db->execute("UPDATE videos SET last_position = ?1 WHERE id = ?2", position, video_id); !done)
        return db_failure(done.error());
    return {};
}

std::expected<double, std::string> get_video_position(const std::string& video_id, ProgramState& state) {
    auto db = state.db.lock();
    auto position = db->query_row(
        "SELECT last_position FROM videos WHERE id = ?1", [](const Statement& row) { return row.real(0); }, video_id);
    if (!position) return db_failure(position.error());
    return *position;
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

std::expected<void, std::string> update_video_metadata(const std::string& video_id,
                                                       const std::optional<std::string>& artist,
                                                       const std::optional<std::string>& album, ProgramState& state) {
    const auto new_artist = trimmed_or_none(artist);
    const auto new_album = trimmed_or_none(album);
    auto db = state.db.lock();
    if (auto done = db->execute("UPDATE videos SET artist = ?1, album = ?2 WHERE id = ?3", new_artist, new_album,
                                video_id);
        !done)
        return db_failure(done.error());
    return {};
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
    if (!old_path) return db_failure(old_path.error());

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
    auto updated =
        db->execute("UPDATE videos SET title = ?1, video_url = ?2 WHERE id = ?3", new_name, new_path, video_id);
    if (!updated) {
        // The record keeps the old path, so the file takes its old name back.
        if (move_file) {
            if (auto back = platform::rename_no_replace(new_path, *old_path); !back)
                std::cerr << "[rename] could not restore " << *old_path << ": " << os_error_text(back.error())
                          << std::endl;
        }
        return db_failure(updated.error());
    }
    return new_path;
}

std::expected<std::uint32_t, std::string> delete_videos(const std::vector<std::string>& video_ids,
                                                        ProgramState& state) {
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
        if (!removed) return db_failure(removed.error());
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
    if (!remaining) return db_failure(remaining.error());

    std::vector<std::string> card_images;
    for (const auto& folder : emptied_folders) {
        auto card = db->query_row(
            "SELECT thumbnail_path FROM folder_thumbnails WHERE folder_path = ?1",
            [](const Statement& row) { return row.text(0); }, folder);
        if (card && !card->empty()) card_images.push_back(std::move(*card));
        (void)db->execute("DELETE FROM folder_thumbnails WHERE folder_path = ?1", folder);
    }
    db.release();

    for (const auto& card : card_images) remove_card_image(card, data_folder);
    return deleted;
}

std::expected<MissingPaths, std::string> check_missing_paths(ProgramState& state) {
    auto db = state.db.lock();

    // Records grouped by folder, folders in order of first appearance.
    struct Group {
        std::string folder;
        std::vector<std::pair<std::string, std::string>> records;  // id, path
    };
    std::vector<Group> groups;
    {
        auto stmt = db->prepare("SELECT id, video_url FROM videos");
        if (!stmt) return db_failure(stmt.error());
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
