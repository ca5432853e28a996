#include "exchange/import_tables.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database.hpp"
#include "core/paths.hpp"

namespace rk {

namespace {

// Inserts each row, one statement run per row, paths rewritten; the
// bookmarks go to the answer.
class DatabaseRows final : public ManifestRows {
public:
    DatabaseRows(Database& db, const PathRemapper& remap, ImportResult& result)
        : remap_(remap),
          result_(result),
          videos_(db,
                  "INSERT OR IGNORE INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating, "
                  "resolution, file_size, media_type, artist, album, needs_external_player, custom_thumbnail) VALUES "
                  "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"),
          tags_(db,
                "INSERT OR IGNORE INTO tags (id, name, category, representative_thumbnail) VALUES (?1, ?2, ?3, ?4)"),
          video_tags_(db, "INSERT OR IGNORE INTO video_tags (video_id, tag_id) VALUES (?1, ?2)"),
          playlists_(db, "INSERT OR IGNORE INTO playlists (id, name, created_at) VALUES (?1, ?2, ?3)"),
          playlist_videos_(
              db, "INSERT OR IGNORE INTO playlist_videos (playlist_id, video_id, position) VALUES (?1, ?2, ?3)"),
          folder_thumbnails_(
              db,
              "INSERT INTO folder_thumbnails (folder_path, thumbnail_path) VALUES (?1, ?2)\n"
              "             ON CONFLICT(folder_path) DO UPDATE SET thumbnail_path = excluded.thumbnail_path") {}

    // A row whose own path holds a NUL names no file: it is skipped as the
    // rows the database ignores are. An image path holding one names none.
    std::optional<std::string> take(VideoRow& v) override {
        std::string video_url = remap_(std::move(v.video_url));
        if (holds_nul(video_url)) {
            ++result_.videos_skipped;
            return std::nullopt;
        }
        return counted(videos_.execute(v.id, v.title, v.duration, image_path(std::move(v.thumbnail_url)), video_url,
                                       v.created_at, v.rating, v.resolution, v.file_size, v.media_type, v.artist,
                                       v.album, flag(v.needs_external_player), flag(v.custom_thumbnail)),
                       &result_.videos_added, &result_.videos_skipped);
    }
    std::optional<std::string> take(TagRow& t) override {
        std::optional<std::string> card;
        if (t.representative_thumbnail) card = image_path(std::move(*t.representative_thumbnail));
        return counted(tags_.execute(t.id, t.name, t.category, card), &result_.tags_added, &result_.tags_skipped);
    }
    std::optional<std::string> take(VideoTagPair& p) override {
        return counted(video_tags_.execute(p.video_id, p.tag_id));
    }
    std::optional<std::string> take(PlaylistRow& p) override {
        return counted(playlists_.execute(p.id, p.name, p.created_at), &result_.playlists_added);
    }
    std::optional<std::string> take(PlaylistVideoRow& e) override {
        return counted(playlist_videos_.execute(e.playlist_id, e.video_id, e.position));
    }
    std::optional<std::string> take(FolderThumbRow& f) override {
        std::string folder = remap_(std::move(f.folder_path));
        if (holds_nul(folder)) return std::nullopt;
        return counted(folder_thumbnails_.execute(folder, image_path(std::move(f.thumbnail_path))));
    }
    std::optional<std::string> take(BookmarkRow& b) override {
        result_.bookmarks.push_back(std::move(b));
        return std::nullopt;
    }

private:
    static std::int64_t flag(bool value) { return value ? 1 : 0; }
    std::string image_path(std::string path) const { return path_from_text(remap_(std::move(path))); }

    static std::optional<std::string> counted(const DbResult<std::size_t>& changed, std::uint32_t* added = nullptr,
                                              std::uint32_t* skipped = nullptr) {
        if (!changed) return sql_error_to_string(changed.error());
        std::uint32_t* count = *changed > 0 ? added : skipped;
        if (count != nullptr) ++*count;
        return std::nullopt;
    }

    const PathRemapper& remap_;
    ImportResult& result_;
    ReusedStatement videos_, tags_, video_tags_, playlists_, playlist_videos_, folder_thumbnails_;
};

// The name and definition of each index of the six tables that is neither
// unique nor a key's: rows never conflict on these, so they can be built
// after the rows are in.
DbResult<std::vector<std::pair<std::string, std::string>>> plain_indexes(Database& db) {
    std::vector<std::pair<std::string, std::string>> indexes;
    auto listed = db.for_each_row(
        "SELECT s.name, s.sql FROM sqlite_schema AS s JOIN pragma_index_list(s.tbl_name) AS l ON l.name = s.name "
        "WHERE s.type = 'index' AND l.\"unique\" = 0 AND l.origin = 'c' AND s.sql IS NOT NULL AND s.tbl_name IN "
        "('videos', 'tags', 'video_tags', 'playlists', 'playlist_videos', 'folder_thumbnails')",
        [&](const Statement& row) -> DbResult<void> {
            auto name = row.text(0);
            if (!name) return std::unexpected(name.error());
            auto sql = row.text(1);
            if (!sql) return std::unexpected(sql.error());
            indexes.emplace_back(std::move(*name), std::move(*sql));
            return {};
        });
    if (!listed) return std::unexpected(listed.error());
    return indexes;
}

}  // namespace

std::expected<void, std::string> replace_tables(Database& db, const RowTape& tape, const PathRemapper& remap,
                                                ImportResult& result) {
    // Links are checked at the commit, against the whole import.
    if (auto deferred = db.execute_batch("PRAGMA defer_foreign_keys = ON"); !deferred)
        return std::unexpected(deferred.error());
    for (const char* sql : {"DELETE FROM video_tags", "DELETE FROM playlist_videos", "DELETE FROM folder_thumbnails",
                            "DELETE FROM videos", "DELETE FROM tags", "DELETE FROM playlists"})
        if (auto done = db.execute(sql); !done) return std::unexpected(done.error());
    // Building an index once from the filled table is much cheaper than
    // keeping it up row by row. The tape gives the tables parents first, so
    // no link check ever searches a filled table by a dropped index. A
    // rollback brings the indexes back with the rows.
    auto indexes = plain_indexes(db);
    if (!indexes) return std::unexpected(indexes.error());
    for (const auto& [name, sql] : *indexes)
        if (auto dropped = db.execute_batch(("DROP INDEX " + quoted_identifier(name)).c_str()); !dropped)
            return std::unexpected(dropped.error());
    {
        DatabaseRows rows(db, remap, result);
        if (auto refusal = tape.replay(rows)) return std::unexpected(std::move(*refusal));
    }
    for (const auto& [name, sql] : *indexes)
        if (auto built = db.execute_batch(sql.c_str()); !built) return std::unexpected(built.error());
    return {};
}

}  // namespace rk
