#include "library/videos.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "core/data_layout.hpp"
#include "core/database.hpp"
#include "core/names.hpp"
#include "core/paths.hpp"
#include "library/card_images.hpp"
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

namespace {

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
    auto old_path =
        db->query_row("SELECT video_url FROM videos WHERE id = ?1", [](const Statement& row) { return row.text(0); },
                      video_id);
    if (!old_path) return std::unexpected(old_path.error());

    const std::string file_name = fmt::format("{}.{}", new_name, extension_of(*old_path));
    const std::string folder = folder_of_file(*old_path);
    if (folder.empty()) return std::unexpected("Cannot determine parent directory");
    const std::string new_path = folder == "/" ? "/" + file_name : folder + "/" + file_name;

    if (new_path == *old_path || !platform::path_exists(*old_path)) {
        if (auto stored = store_name(*db, video_id, new_name, new_path); !stored) return std::unexpected(stored.error());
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

namespace {

// What a deletion leaves to do once its rows are gone for good.
struct DeletedFiles {
    std::vector<std::string> thumbnails;
    std::vector<std::string> card_images;
};

// Deletes the records and their links, then the cards of folders left
// without a record; collects the files that go with them. Any failure ends
// it with that failure's own text.
DbResult<std::uint32_t> delete_rows(Database& db, const std::vector<std::string>& video_ids, DeletedFiles& files) {
    std::uint32_t deleted = 0;
    std::set<std::string, std::less<>> emptied_folders;  // folders that lost a record
    ReusedStatement delete_tags(db, "DELETE FROM video_tags WHERE video_id = ?1");
    ReusedStatement delete_entries(db, "DELETE FROM playlist_videos WHERE video_id = ?1");
    ReusedStatement delete_video(db, "DELETE FROM videos WHERE id = ?1");
    for (const auto& id : video_ids) {
        auto record = db.query_row(
            "SELECT thumbnail_url, video_url FROM videos WHERE id = ?1",
            [](const Statement& row) -> DbResult<std::pair<std::string, std::string>> {
                auto thumbnail = row.text(0);
                if (!thumbnail) return std::unexpected(thumbnail.error());
                auto media = row.text(1);
                if (!media) return std::unexpected(media.error());
                return std::pair{std::move(*thumbnail), std::move(*media)};
            },
            id);
        if (record) {
            files.thumbnails.push_back(std::move(record->first));
            if (auto folder = folder_of_file(record->second); !folder.empty()) emptied_folders.insert(std::move(folder));
        }
        // Children first: the links' references have no delete action.
        for (auto* statement : {&delete_tags, &delete_entries}) {
            if (auto done = statement->execute(id); !done) return std::unexpected(done.error());
        }
        auto removed = delete_video.execute(id);
        if (!removed) return std::unexpected(removed.error());
        deleted += static_cast<std::uint32_t>(*removed);
    }
    delete_tags.release();
    delete_entries.release();
    delete_video.release();

    // Folders still holding a record keep their card.
    auto remaining = db.for_each_row("SELECT video_url FROM videos", [&](const Statement& row) -> DbResult<void> {
        if (emptied_folders.empty()) return {};
        if (auto path = row.text(0)) {
            if (auto it = emptied_folders.find(folder_of_file(*path)); it != emptied_folders.end())
                emptied_folders.erase(it);
        }
        return {};
    });
    // An incomplete walk would take the cards of folders still in use.
    if (!remaining) return std::unexpected(remaining.error());

    for (const auto& folder : emptied_folders) {
        auto card = db.query_row(
            "SELECT thumbnail_path FROM folder_thumbnails WHERE folder_path = ?1",
            [](const Statement& row) { return row.text(0); }, folder);
        if (card && !card->empty()) files.card_images.push_back(std::move(*card));
        if (auto done = db.run("DELETE FROM folder_thumbnails WHERE folder_path = ?1", folder); !done)
            return std::unexpected(done.error());
    }
    return deleted;
}

}  // namespace

// One transaction, and files removed only after it commits: a crash or a
// refusal leaves every record whole, with its links and thumbnail, or gone.
DbResult<std::uint32_t> delete_videos(const std::vector<std::string>& video_ids, ProgramState& state) {
    const std::filesystem::path data_folder = state.data_folder;
    auto db = state.db.lock();
    DeletedFiles files;
    std::uint32_t deleted = 0;
    auto committed = db->in_transaction([&]() -> DbResult<void> {
        auto rows = delete_rows(*db, video_ids, files);
        if (!rows) return std::unexpected(rows.error());
        deleted = *rows;
        return {};
    });
    if (!committed) return std::unexpected(committed.error());
    for (const auto& thumbnail : files.thumbnails) remove_thumbnail_file(thumbnail, data_folder);
    db.release();

    for (const auto& card : files.card_images) remove_card_image(card, data_folder);
    return deleted;
}

namespace {

struct Group {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> records;  // id, path
};

// Which folder exists and, in one that does, which of its files (one byte
// each: the threads fill neighbouring places).
struct GroupFound {
    bool folder = false;
    std::vector<char> files;
};

// Runs `work(at)` for every `at` below `count` on a thread per processor, eight at most.
template <class Work>
void on_threads(std::size_t count, const Work& work) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::atomic<std::size_t> next{0};
    auto take_turns = [&] {
        for (std::size_t at; (at = next.fetch_add(1)) < count;) work(at);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < std::min(threads, count); ++i) helpers.emplace_back(take_turns);
    take_turns();
}

// Tests the groups' folders, then the files of those that exist, side by
// side: a library of 100,000 files is a third of a second of lookups on
// one, and the window and the page's next command wait for them. Files are
// shared out in runs rather than by folder, as a library is often one
// large folder.
std::vector<GroupFound> files_found(const std::vector<Group>& groups) {
    std::vector<GroupFound> found(groups.size());
    on_threads(groups.size(), [&](std::size_t at) { found[at].folder = platform::path_exists(groups[at].folder); });

    struct Run {
        std::size_t group, from, to;
    };
    constexpr std::size_t kRun = 512;
    std::vector<Run> runs;
    for (std::size_t at = 0; at < groups.size(); ++at) {
        if (!found[at].folder) continue;
        const std::size_t size = groups[at].records.size();
        found[at].files.assign(size, 0);
        for (std::size_t from = 0; from < size; from += kRun) runs.push_back({at, from, std::min(size, from + kRun)});
    }
    on_threads(runs.size(), [&](std::size_t at) {
        const Run& run = runs[at];
        const Group& group = groups[run.group];
        // Held per run, not per folder: a library of many folders would run out of descriptors.
        const platform::HeldFolder folder(group.folder);
        auto& files = found[run.group].files;
        for (std::size_t record = run.from; record < run.to; ++record)
            files[record] = folder.holds(group.records[record].second) ? 1 : 0;
    });
    return found;
}

}  // namespace

DbResult<MissingPaths> check_missing_paths(ProgramState& state) {
    auto db = state.db.lock();

    // Records grouped by folder, folders in order of first appearance.
    std::vector<Group> groups;
    {
        auto stmt = db->prepare("SELECT id, video_url FROM videos");
        if (!stmt) return std::unexpected(stmt.error());
        std::unordered_map<std::string, std::size_t> group_of;
        std::string replaced_id, replaced_path;
        for (;;) {
            auto row = stmt->step();
            if (!row || !*row) break;  // a failed step ends the reading; what was read is tested
            // Read as the listing shows them: a path that is not UTF-8 names
            // no file the page can reach, and is reported missing.
            auto id = display_text(*stmt, 0, replaced_id);
            auto path = display_text(*stmt, 1, replaced_path);
            if (!id || !path) continue;
            std::string folder = folder_of_file(*path);
            if (folder.empty()) continue;  // a path without a folder is never reported
            auto [it, added] = group_of.try_emplace(folder, groups.size());
            if (added) groups.push_back(Group{std::move(folder), {}});
            groups[it->second].records.emplace_back(std::string(*id), std::string(*path));
        }
    }

    const auto found = files_found(groups);
    MissingPaths missing;
    for (std::size_t at = 0; at < groups.size(); ++at) {
        Group& group = groups[at];
        if (!found[at].folder) missing.missing_folder_paths.push_back(std::move(group.folder));
        for (std::size_t record = 0; record < group.records.size(); ++record)
            if (!found[at].folder || !found[at].files[record])
                missing.missing_video_ids.push_back(std::move(group.records[record].first));
    }
    return missing;
}

}  // namespace rk
