/*
 * Opens the library at start-up and applies the schema, making a backup first when the recorded
 * version is behind. init_db sets the order: check the version through a read-only connection,
 * copy the database, open it for use, run the statement list, then call record_schema_version. A
 * failed backup becomes a warning and start-up goes on, while a failed open or a failed required
 * statement ends it. backup_library writes under a working name, renames the result and prunes old
 * copies only after that has succeeded.
 */
#include "core/schema.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "core/data_layout.hpp"
#include "core/paths.hpp"
#include "core/timestamps.hpp"
#include "platform/os_error.hpp"

namespace rk {

namespace fs = std::filesystem;

namespace {

// What create_schema does when a statement fails: `stop` returns the error at once, `ignore` goes
// on to the next statement.
enum class OnFailure { stop, ignore };

struct SchemaStatement {
    const char* sql;
    OnFailure on_failure;
};

// Run in this order at every start. The ALTERs fail harmlessly on columns a
// database already has, so they add to an older library exactly what it lacks.
constexpr SchemaStatement kSchema[] = {
    {"CREATE TABLE IF NOT EXISTS videos (id TEXT PRIMARY KEY, title TEXT NOT NULL, duration INTEGER NOT NULL, "
     "thumbnail_url TEXT NOT NULL, video_url TEXT NOT NULL, created_at TEXT NOT NULL)",
     OnFailure::stop},
    {"ALTER TABLE videos ADD COLUMN rating INTEGER DEFAULT 0", OnFailure::ignore},
    {"ALTER TABLE videos ADD COLUMN resolution TEXT", OnFailure::ignore},
    {"ALTER TABLE videos ADD COLUMN file_size INTEGER", OnFailure::ignore},
    {"ALTER TABLE videos ADD COLUMN media_type TEXT NOT NULL DEFAULT 'video'", OnFailure::ignore},
    {"ALTER TABLE videos ADD COLUMN artist TEXT", OnFailure::ignore},
    {"ALTER TABLE videos ADD COLUMN album TEXT", OnFailure::ignore},
    {"ALTER TABLE videos ADD COLUMN last_position REAL NOT NULL DEFAULT 0", OnFailure::ignore},
    {"ALTER TABLE videos ADD COLUMN needs_external_player INTEGER NOT NULL DEFAULT 0", OnFailure::ignore},
    {"ALTER TABLE videos ADD COLUMN custom_thumbnail INTEGER NOT NULL DEFAULT 0", OnFailure::ignore},
    {"CREATE UNIQUE INDEX IF NOT EXISTS idx_video_url ON videos (video_url)", OnFailure::ignore},
    {"CREATE TABLE IF NOT EXISTS tags (id TEXT PRIMARY KEY, name TEXT NOT NULL, category TEXT NOT NULL, "
     "representative_thumbnail TEXT)",
     OnFailure::stop},
    {"ALTER TABLE tags ADD COLUMN representative_thumbnail TEXT", OnFailure::ignore},
    {"CREATE TABLE IF NOT EXISTS video_tags (video_id TEXT NOT NULL, tag_id TEXT NOT NULL, "
     "PRIMARY KEY (video_id, tag_id), FOREIGN KEY(video_id) REFERENCES videos(id), "
     "FOREIGN KEY(tag_id) REFERENCES tags(id))",
     OnFailure::stop},
    {"CREATE TABLE IF NOT EXISTS playlists (id TEXT PRIMARY KEY, name TEXT NOT NULL, created_at TEXT NOT NULL)",
     OnFailure::stop},
    {"CREATE TABLE IF NOT EXISTS playlist_videos (playlist_id TEXT NOT NULL, video_id TEXT NOT NULL, "
     "position INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (playlist_id, video_id), "
     "FOREIGN KEY(playlist_id) REFERENCES playlists(id), FOREIGN KEY(video_id) REFERENCES videos(id))",
     OnFailure::stop},
    {"CREATE TABLE IF NOT EXISTS folder_thumbnails (folder_path TEXT PRIMARY KEY, thumbnail_path TEXT NOT NULL)",
     OnFailure::stop},
    {"CREATE INDEX IF NOT EXISTS idx_video_tags_video_id ON video_tags(video_id)", OnFailure::ignore},
    {"CREATE INDEX IF NOT EXISTS idx_video_tags_tag_id ON video_tags(tag_id)", OnFailure::ignore},
    {"CREATE INDEX IF NOT EXISTS idx_videos_created_at ON videos(created_at DESC)", OnFailure::ignore},
    // Deleting a record removes its playlist entries, and a record's
    // playlists are looked up, by video_id alone.
    {"CREATE INDEX IF NOT EXISTS idx_playlist_videos_video_id ON playlist_videos(video_id)", OnFailure::ignore},
    {"CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, applied_at TEXT NOT NULL)", OnFailure::stop},
};

constexpr int kPagesPerBackupStep = 100;
constexpr auto kBackupStepPause = std::chrono::milliseconds(50);

// The error text goes in as it is, after a fixed Japanese message which says that start-up
// continues and advises a manual backup from the settings screen.
std::string backup_warning(const std::string& error) {
    return "データベースのバックアップ作成に失敗しました。\n"
           "ディスクの空き容量が不足している可能性があります。\n"
           "アプリは起動を継続しますが、データ保全のため、設定画面から\n"
           "「ライブラリ全体のバックアップ」を手動で実行することをおすすめします。\n"
           "\n"
           "詳細: " +
           error;
}

// True only for an existing database whose version can be read and is below kCurrentSchemaVersion.
// A missing file, a failed open or an unreadable version gives false, so a first start makes no
// backup.
bool needs_backup(const fs::path& db_path) {
    std::error_code ec;
    if (!fs::exists(db_path, ec)) return false;
    // Opened read-only because this check comes before the backup and must not change what is
    // about to be copied.
    auto probe = Database::open(db_path, OpenMode::read_only);
    if (!probe) return false;
    const auto version = get_schema_version(*probe);
    return version && *version < kCurrentSchemaVersion;
}

// Keeps the newest backups by last-write time; never touches other files.
void rotate_backups(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    struct Entry {
        fs::path path;
        fs::file_time_type written;
    };
    std::vector<Entry> backups;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!is_backup_file(*it)) continue;
        std::error_code time_ec;
        // A time that cannot be read comes back as file_time_type::min(), which sorts the entry
        // behind the dated ones and so makes it among the first to go.
        backups.push_back({it->path(), it->last_write_time(time_ec)});
    }
    std::stable_sort(backups.begin(), backups.end(),
                     [](const Entry& a, const Entry& b) { return a.written > b.written; });
    // The list is newest first, so index kBackupKeepCount is the first one too many: if the count
    // were 3, five backups would lose entries 3 and 4.
    for (std::size_t i = kBackupKeepCount; i < backups.size(); ++i) {
        // A backup that cannot be removed is left in place and the loop goes on; the backup just
        // made still counts as a success.
        std::error_code remove_ec;
        fs::remove(backups[i].path, remove_ec);
    }
}

// Uses a connection of its own, since init_db has not opened the library yet. The copy is paced,
// and its failure comes back as text for the log and the warning.
std::expected<void, std::string> pre_init_backup(const fs::path& data_folder, const fs::path& db_path) {
    auto source = Database::open(db_path, OpenMode::read_only);
    if (!source) return std::unexpected("open src: " + source.error().message);
    return backup_library(data_folder, *source, BackupPace::paced);
}

DbResult<void> create_schema(Database& db) {
    for (const auto& statement : kSchema) {
        auto done = db.execute_batch(statement.sql);
        if (!done && statement.on_failure == OnFailure::stop) return done;
    }
    return {};
}

void record_schema_version(Database& db) {
    const auto version = get_schema_version(db);
    if (version && *version > 0) return;
    (void)db.execute("INSERT INTO schema_version (version, applied_at) VALUES (?1, ?2)", kCurrentSchemaVersion,
                     now_timestamp());
}

}  // namespace

// The copy is written under a hidden working name and renamed only once
// complete, so a failed copy never stands among (or pushes out) the good
// backups.
std::expected<void, std::string> backup_library(const fs::path& data_folder, const Database& source, BackupPace pace) {
    const fs::path folder = data_folder / kBackupFolder;
    if (const auto failed = create_folders(folder)) return std::unexpected(os_error_text(failed));
    std::error_code ec;
    const std::string name = std::string(kBackupPrefix) + local_compact_time(std::chrono::system_clock::now());
    const fs::path final_path = folder / name;
    // The leading dot and the ".partial" ending are what is_partial_file_name looks for, so a copy
    // cut short by a crash can be recognised and swept up later.
    const fs::path partial_path = folder / ("." + name + ".partial");
    // The copy must not start on an earlier file of the same name; finding none is the normal case
    // and no error.
    fs::remove(partial_path, ec);
    // A default-constructed expected holds success, so only the failures below need to set it.
    std::expected<void, std::string> copied;
    {
        // The inner block ends the life of target, so the connection to the copy is gone before
        // the file is renamed or removed.
        auto target = Database::open(partial_path, OpenMode::library);
        // Only a paced copy has a step size of kPagesPerBackupStep pages; another pace passes -1
        // in its place.
        const int pages = pace == BackupPace::paced ? kPagesPerBackupStep : -1;
        if (!target) copied = std::unexpected("open dst: " + target.error().message);
        else if (auto done = source.copy_into(*target, pages, kBackupStepPause); !done)
            copied = std::unexpected(std::move(done.error().message));
    }
    if (copied) {
        // Both names lie in one folder, so the finished copy takes its final name in a single
        // step. A file already standing under that name is replaced.
        fs::rename(partial_path, final_path, ec);
        if (ec) copied = std::unexpected("backup run: " + os_error_text(ec));
    }
    if (!copied) {
        // The message is already kept in `copied`, so this call may overwrite ec.
        fs::remove(partial_path, ec);
        return copied;
    }
    rotate_backups(folder);
    return {};
}

// An empty result means that the version could not be read, which callers must tell apart from a
// low number. MAX over an empty table still yields one row, holding NULL, so having a row does not
// prove that a version was recorded.
std::optional<int> get_schema_version(const Database& db) {
    auto stmt = db.prepare("SELECT MAX(version) FROM schema_version");
    if (!stmt) return std::nullopt;
    auto row = stmt->step();
    if (!row || !*row) return std::nullopt;
    auto version = stmt->int32(0);
    if (!version) return std::nullopt;
    return *version;
}

bool is_backup_file(const fs::directory_entry& entry) {
    return entry.path().filename().string().starts_with(kBackupPrefix);
}

DbResult<OpenedLibrary> init_db(const fs::path& data_folder, LogSink& log) {
    const fs::path db_path = data_folder / kDatabaseFileName;
    std::vector<std::string> warnings;
    // Must come before the open and create_schema below: the backup is meant to hold the tables as
    // they were before the ALTERs touch them.
    if (needs_backup(db_path)) {
        // The failure goes both to the log and into the warnings returned with the library, so the
        // caller can show it even though start-up carries on.
        if (auto backed_up = pre_init_backup(data_folder, db_path); !backed_up) {
            log.err("[backup] pre-init backup failed: " + backed_up.error());
            warnings.push_back(backup_warning(backed_up.error()));
        }
    }
    auto db = Database::open(db_path, OpenMode::library);
    if (!db) return std::unexpected(db.error());
    if (auto created = create_schema(*db); !created) return std::unexpected(created.error());
    record_schema_version(*db);
    return OpenedLibrary{std::move(*db), std::move(warnings)};
}

}  // namespace rk
