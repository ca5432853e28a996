#include "library/videos.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <iostream>
#include <span>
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

// Every tag link of the library: each tag once, and per record the tags it
// carries in the order the engine gives. Flat, for 300,000 links: record ids
// in one arena behind an open-addressing table, links grouped by record
// once all are read.
class TagLinks {
public:
    explicit TagLinks(std::size_t expected_videos) { rehash(std::bit_ceil(std::max<std::size_t>(16, expected_videos * 2))); }

    DbResult<void> read(Database& db);

    // The tags of a record, as positions in tags().
    std::span<const std::uint32_t> tags_of(std::string_view video_id) const {
        const std::uint32_t* slot = find(video_id, std::hash<std::string_view>{}(video_id));
        if (*slot == 0) return {};
        const Record& record = records_[*slot - 1];
        return {link_tags_.data() + record.first, record.count};
    }
    // A tag's JSON object, written once for every record that carries it.
    const std::string& tag_json(std::uint32_t tag) const { return tag_json_[tag]; }
    std::size_t json_bytes() const { return json_bytes_; }

private:
    struct Record {
        std::size_t hash;
        std::uint32_t id_offset, id_length;
        std::uint32_t first = 0, count = 0;
    };

    std::string_view id_of(const Record& record) const { return {ids_.data() + record.id_offset, record.id_length}; }

    // The table slot holding `video_id`, or the empty slot where it belongs.
    const std::uint32_t* find(std::string_view video_id, std::size_t hash) const {
        const std::size_t mask = table_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const std::uint32_t entry = table_[at];
            if (entry == 0) return &table_[at];
            const Record& record = records_[entry - 1];
            if (record.hash == hash && id_of(record) == video_id) return &table_[at];
        }
    }

    std::uint32_t record_of(std::string_view video_id) {
        const std::size_t hash = std::hash<std::string_view>{}(video_id);
        auto* slot = const_cast<std::uint32_t*>(find(video_id, hash));
        if (*slot != 0) return *slot - 1;
        records_.push_back(Record{hash, static_cast<std::uint32_t>(ids_.size()),
                                  static_cast<std::uint32_t>(video_id.size())});
        ids_.append(video_id);
        *slot = static_cast<std::uint32_t>(records_.size());
        if (records_.size() * 2 > table_.size()) rehash(table_.size() * 2);
        return static_cast<std::uint32_t>(records_.size() - 1);
    }

    void rehash(std::size_t size) {
        table_.assign(size, 0);
        for (std::uint32_t i = 0; i < records_.size(); ++i) {
            for (std::size_t at = records_[i].hash & (size - 1);; at = (at + 1) & (size - 1)) {
                if (table_[at] == 0) {
                    table_[at] = i + 1;
                    break;
                }
            }
        }
    }

    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> tag_index_;
    std::vector<std::string> tag_json_;
    std::string ids_;
    std::vector<Record> records_;
    std::vector<std::uint32_t> table_;  // record position + 1; 0 is empty
    std::vector<std::uint32_t> link_tags_;
    std::size_t json_bytes_ = 0;
};

DbResult<void> TagLinks::read(Database& db) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> links;  // record, tag; engine order
    auto walked = db.for_each_row(kListVideoTags, [&](const Statement& row) -> DbResult<void> {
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
        auto known = tag_index_.find(*tag_id);
        if (known == tag_index_.end()) {
            auto tag = read_tag(row, 1);
            if (!tag) return std::unexpected(tag.error());
            JsonWriter json;
            write_json(json, *tag);
            known = tag_index_.emplace(tag->id, static_cast<std::uint32_t>(tag_json_.size())).first;
            tag_json_.push_back(std::move(json).str());
        }
        links.emplace_back(record_of(*video_id), known->second);
        json_bytes_ += tag_json_[known->second].size() + 1;
        return {};
    });
    if (!walked) return walked;
    // Group by record, keeping the engine's order within each.
    for (const auto& [record, tag] : links) ++records_[record].count;
    std::uint32_t next = 0;
    for (auto& record : records_) {
        record.first = next;
        next += record.count;
        record.count = 0;
    }
    link_tags_.resize(links.size());
    for (const auto& [record, tag] : links) {
        Record& owner = records_[record];
        link_tags_[owner.first + owner.count++] = tag;
    }
    return {};
}

}  // namespace

std::expected<JsonText, std::string> get_videos(ProgramState& state) {
    auto db = state.db.lock();
    // The links come first so that each record is written once, whole, as
    // it is read; a failure of either statement discards everything.
    const auto count = db->query_row("SELECT COUNT(*) FROM videos", [](const Statement& row) { return row.int64(0); });
    const auto videos = static_cast<std::size_t>(std::max<std::int64_t>(count.value_or(0), 0));
    TagLinks links(videos);
    if (auto tagged = links.read(*db); !tagged) {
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
    out.reserve(videos * kReservedPerVideo + links.json_bytes());
    out.begin_array();
    std::size_t listed_count = 0;
    Video video;  // one record, refilled row by row
    auto listed = db->for_each_row(kListVideos, [&](const Statement& row) -> DbResult<void> {
        if (auto read = read_video_into(row, video); !read) return read;
        const auto carried = links.tags_of(video.id);
        out.prefault(kReservedPerVideo);
        write_json(out, video, [&](JsonWriter& tags) {
            for (const std::uint32_t tag : carried) tags.raw(links.tag_json(tag));
        });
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
