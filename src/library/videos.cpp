#include "library/videos.hpp"

#include <filesystem>
#include <set>

#include "core/paths.hpp"
#include "library/card_images.hpp"

namespace rk {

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
            if (auto folder = folder_of_file(record->second); !folder.empty())
                emptied_folders.insert(std::move(folder));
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

}  // namespace rk
