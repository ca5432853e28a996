/*
 * Keeps playlists and their entries in the database: one row per playlist, and one row per entry
 * that links a record to it and carries a position. Each command takes the database lock from the
 * program state, runs its statements with the ids and names bound as parameters, and hands a
 * database error back to the caller. Adding appends after the highest position, reordering
 * rewrites positions from 0, and reading sorts by them, so only their relative order matters and
 * gaps do no harm.
 */
#include "library/playlists.hpp"

#include "core/database.hpp"
#include "core/ids.hpp"
#include "core/names.hpp"
#include "core/timestamps.hpp"

namespace rk {

namespace {

// The first column of every row, as text.
DbResult<std::vector<std::string>> text_column(Database& db, const char* sql, const std::string& argument) {
    // Works on an open Database, so the caller holds the lock for the whole read. Zero rows give
    // an empty list, and a failed read answers the error alone, without the values gathered so
    // far.
    std::vector<std::string> values;
    auto read = db.for_each_row(
        sql,
        [&](const Statement& row) -> DbResult<void> {
            auto value = row.text(0);
            if (!value) return std::unexpected(value.error());
            values.push_back(std::move(*value));
            return {};
        },
        argument);
    if (!read) return std::unexpected(read.error());
    return values;
}

}  // namespace

// Both keys are written even when a count is 0, as in {"video":3,"audio":0}.
void write_json(JsonWriter& out, const PlaylistCounts& counts) {
    out.begin_object().key("video").value(counts.video).key("audio").value(counts.audio).end_object();
}

DbResult<std::vector<Playlist>> get_playlists(ProgramState& state) {
    auto db = state.db.lock();
    std::vector<Playlist> playlists;
    // Newest first. read_playlist takes its fields from this row, so the column list and that
    // reader have to change together.
    auto listed = db->for_each_row("SELECT id, name, created_at FROM playlists ORDER BY created_at DESC",
                                   [&](const Statement& row) -> DbResult<void> {
                                       auto playlist = read_playlist(row);
                                       if (!playlist) return std::unexpected(playlist.error());
                                       playlists.push_back(std::move(*playlist));
                                       return {};
                                   });
    if (!listed) return std::unexpected(listed.error());
    return playlists;
}

DbResult<Playlist> create_playlist(const std::string& name, ProgramState& state) {
    // The id and timestamp are made here, not by the database, so the struct that supplies the
    // bound values can be answered without reading the row back.
    Playlist playlist{new_uuid_v4(), name, now_timestamp()};
    auto db = state.db.lock();
    if (auto done = db->run("INSERT INTO playlists (id, name, created_at) VALUES (?1, ?2, ?3)", playlist.id,
                            playlist.name, playlist.created_at);
        !done)
        return std::unexpected(done.error());
    return playlist;
}

std::expected<void, std::string> rename_playlist(const std::string& playlist_id, const std::string& new_name,
                                                 ProgramState& state) {
    // The trimmed name is both tested and stored: "  Mix " is saved as "Mix", and a name of white
    // space alone is refused before the lock is taken.
    const std::string_view name = trim_white_space(new_name);
    if (name.empty()) return std::unexpected("プレイリスト名は空にできません");
    // An id that no playlist has matches no row, which SQL does not treat as an error.
    return state.db.lock()->run("UPDATE playlists SET name = ?1 WHERE id = ?2", name, playlist_id);
}

DbResult<void> delete_playlist(const std::string& playlist_id, ProgramState& state) {
    // One hold covers both deletions, so no other command under this lock can add an entry between
    // them.
    auto db = state.db.lock();
    // Entries first; should that fail, the playlist's own deletion reports the
    // foreign key that still holds it.
    (void)db->run("DELETE FROM playlist_videos WHERE playlist_id = ?1", playlist_id);
    return db->run("DELETE FROM playlists WHERE id = ?1", playlist_id);
}

DbResult<void> add_video_to_playlist(const std::string& playlist_id, const std::string& video_id, ProgramState& state) {
    // MAX + 1 appends: entries at 0, 1 and 4 put the next one at 5. In an empty playlist MAX is
    // NULL, COALESCE makes it -1, and the first entry gets 0.
    auto db = state.db.lock();
    // Both statements under one hold, so two additions never share a position.
    const std::int64_t position =
        db->query_row(
              "SELECT COALESCE(MAX(position), -1) + 1 FROM playlist_videos WHERE playlist_id = ?1",
              [](const Statement& row) { return row.int64(0); }, playlist_id)
            .value_or(0);
    // OR IGNORE skips a row that would break a uniqueness rule of the table and reports success; a
    // row already there keeps its position.
    return db->run("INSERT OR IGNORE INTO playlist_videos (playlist_id, video_id, position) VALUES (?1, ?2, ?3)",
                   playlist_id, video_id, position);
}

DbResult<void> remove_video_from_playlist(const std::string& playlist_id, const std::string& video_id,
                                          ProgramState& state) {
    // The later entries are not renumbered: taking the middle one from 0, 1, 2 leaves 0 and 2,
    // which still sort correctly.
    return state.db.lock()->run("DELETE FROM playlist_videos WHERE playlist_id = ?1 AND video_id = ?2", playlist_id,
                                video_id);
}

DbResult<std::vector<std::string>> get_playlist_videos(const std::string& playlist_id, ProgramState& state) {
    auto db = state.db.lock();
    return text_column(*db, "SELECT video_id FROM playlist_videos WHERE playlist_id = ?1 ORDER BY position ASC",
                       playlist_id);
}

DbResult<std::vector<std::string>> get_video_playlists(const std::string& video_id, ProgramState& state) {
    auto db = state.db.lock();
    // Without ORDER BY the playlist ids come in no promised order.
    return text_column(*db, "SELECT playlist_id FROM playlist_videos WHERE video_id = ?1", video_id);
}

DbResult<PlaylistCountsMap> get_playlist_counts(ProgramState& state) {
    auto db = state.db.lock();
    PlaylistCountsMap counts;
    auto read = db->for_each_row(
        "SELECT pv.playlist_id, v.media_type, COUNT(*) FROM playlist_videos pv JOIN videos v ON v.id = pv.video_id "
        "GROUP BY pv.playlist_id, v.media_type",
        [&](const Statement& row) -> DbResult<void> {
            auto playlist_id = row.text(0);
            if (!playlist_id) return std::unexpected(playlist_id.error());
            auto media_type = row.text(1);
            if (!media_type) return std::unexpected(media_type.error());
            auto count = row.int64(2);
            if (!count) return std::unexpected(count.error());
            // A playlist's groups arrive as separate rows. The first creates the entry with both
            // counts 0 and each sets one field: ("p", "audio", 2) and ("p", "video", 5) end as
            // video 5, audio 2.
            auto& entry = counts[std::move(*playlist_id)];
            (*media_type == "audio" ? entry.audio : entry.video) = *count;
            return {};
        });
    if (!read) return std::unexpected(read.error());
    return counts;
}

DbResult<void> reorder_playlist_videos(const std::string& playlist_id, const std::vector<std::string>& video_ids,
                                       ProgramState& state) {
    // The index in the list becomes the position: {b, a, c} gives b 0, a 1 and c 2. Ids that are
    // not in the playlist match no row, and entries left out of the list keep their old position,
    // which may then equal a new one; a complete order needs the complete list.
    auto db = state.db.lock();
    return db->in_transaction([&]() -> DbResult<void> {
        // Lives inside the callback so that the statement is finished before the transaction ends.
        ReusedStatement place(*db, "UPDATE playlist_videos SET position = ?1 WHERE playlist_id = ?2 AND video_id = ?3");
        std::int64_t position = 0;
        for (const auto& video_id : video_ids)
            if (auto done = place.execute(position++, playlist_id, video_id); !done)
                return std::unexpected(done.error());
        return {};
    });
}

}  // namespace rk
