/*
 * Tests how a library folder is opened: `init_db` creates or upgrades the database and may back it
 * up first, and `open_program_state` turns a failure into a message text. Most tests lay out a
 * folder in a given condition, such as an old table, version 0, or a file in the way, then start
 * on it and look at the tables, the backup folder, the warnings and the log. The helpers at the
 * top build those databases and read the schema back from SQLite's own catalogue. A backup is
 * expected just where a version older than the current one is recorded.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/startup.hpp"
#include "core/data_layout.hpp"
#include "core/schema.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;
using test::RecordedLog;
using test::TempDir;

std::vector<std::string> column_names(Database& db, const std::string& table) {
    std::vector<std::string> names;
    auto walked = db.for_each_row(
        "SELECT name FROM pragma_table_info(?1) ORDER BY cid",
        [&](const Statement& row) {
            names.push_back(row.text(0).value());
            return DbResult<void>{};
        },
        table);
    EXPECT_TRUE(walked.has_value());
    return names;
}

// Leaves out names that SQLite reserves for itself, such as the automatic indexes behind text
// primary keys, so that the lists hold what the schema creates by name.
std::vector<std::string> schema_objects(Database& db, const char* type) {
    std::vector<std::string> names;
    (void)db.for_each_row(
        "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%' ORDER BY name",
        [&](const Statement& row) {
            names.push_back(row.text(0).value());
            return DbResult<void>{};
        },
        std::string(type));
    return names;
}

// A library whose only recorded schema version is 0: it is backed up at start.
constexpr const char* kVersionZero =
    "CREATE TABLE schema_version (version INTEGER NOT NULL, applied_at TEXT NOT NULL);"
    "INSERT INTO schema_version VALUES (0, 'then');";

// A failed ASSERT returns from this helper alone, and the calling test runs on. The connection is
// local, so the caller's `init_db` opens the file with one of its own.
void make_database(const fs::path& file, const std::string& sql) {
    auto db = Database::open(file, OpenMode::library);
    ASSERT_TRUE(db.has_value());
    ASSERT_TRUE(db->execute_batch(sql.c_str()).has_value());
}

// Directory iteration has no fixed order, hence the sort. The names carry a timestamp with the
// largest unit first, so backups come out oldest first. The folder must exist, or the iterator
// throws.
std::vector<std::string> backups_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder / kBackupFolder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(InitDb, NewFolderGetsTheWholeSchemaAndOneVersionRow) {
    TempDir dir;
    RecordedLog log;
    auto opened = init_db(dir.path(), log);
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    EXPECT_TRUE(opened->warnings.empty());
    EXPECT_EQ(schema_objects(opened->db, "table"),
              (std::vector<std::string>{"folder_thumbnails", "playlist_videos", "playlists", "schema_version", "tags",
                                        "video_tags", "videos"}));
    EXPECT_EQ(schema_objects(opened->db, "index"),
              (std::vector<std::string>{"idx_playlist_videos_video_id", "idx_video_tags_tag_id",
                                        "idx_video_tags_video_id", "idx_video_url", "idx_videos_created_at"}));
    EXPECT_EQ(column_names(opened->db, "videos"),
              (std::vector<std::string>{"id", "title", "duration", "thumbnail_url", "video_url", "created_at", "rating",
                                        "resolution", "file_size", "media_type", "artist", "album", "last_position",
                                        "needs_external_player", "custom_thumbnail"}));
    // The aggregates give one row. As the count is expected to be 1, both maxima come from that
    // single record, and the time has to be written with a UTC offset.
    auto versions = opened->db.query_row("SELECT COUNT(*), MAX(version), MAX(applied_at) FROM schema_version",
                                         [](const Statement& row) -> DbResult<std::pair<std::int64_t, std::string>> {
                                             EXPECT_EQ(row.int64(1).value(), 1);
                                             return std::pair{row.int64(0).value(), row.text(2).value()};
                                         });
    ASSERT_TRUE(versions.has_value());
    EXPECT_EQ(versions->first, 1);
    EXPECT_TRUE(versions->second.ends_with("+00:00"));
    EXPECT_FALSE(fs::exists(dir.path() / kBackupFolder));
}

TEST(InitDb, SecondStartChangesNothing) {
    TempDir dir;
    RecordedLog log;
    // The result is a temporary and is gone at the end of this statement, so the second start does
    // not run beside the first one.
    ASSERT_TRUE(init_db(dir.path(), log).has_value());
    auto again = init_db(dir.path(), log);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->warnings.empty());
    auto rows =
        again->db.query_row("SELECT COUNT(*) FROM schema_version", [](const Statement& r) { return r.int64(0); });
    EXPECT_EQ(rows.value(), 1);
    EXPECT_FALSE(fs::exists(dir.path() / kBackupFolder));
}

TEST(InitDb, OldVideosTableGainsMissingColumnsWithDefaults) {
    TempDir dir;
    RecordedLog log;
    make_database(dir.path() / kDatabaseFileName,
                  "CREATE TABLE videos (id TEXT PRIMARY KEY, title TEXT NOT NULL, duration INTEGER NOT NULL, "
                  "thumbnail_url TEXT NOT NULL, video_url TEXT NOT NULL, created_at TEXT NOT NULL);"
                  "INSERT INTO videos VALUES ('v1', 'old', 5, '/t.webp', '/v.mp4', '2024-01-01T00:00:00+00:00');");
    auto opened = init_db(dir.path(), log);
    ASSERT_TRUE(opened.has_value());
    // Six columns were there before, so nine have been added.
    EXPECT_EQ(column_names(opened->db, "videos").size(), 15u);
    auto row = opened->db.query_row(
        "SELECT rating, media_type, last_position, needs_external_player, custom_thumbnail, resolution IS NULL, "
        "file_size IS NULL, artist IS NULL, album IS NULL FROM videos",
        [](const Statement& r) -> DbResult<std::string> {
            // Joins the values into one text: rating `0`, `video`, the real position as
            // `0.000000`, two flags `0` and `0`, then four times `1` for the columns that are
            // NULL. Together that is `0video0.000000001111`.
            std::string s = std::to_string(r.int64(0).value()) + r.text(1).value() + std::to_string(r.real(2).value());
            for (int i = 3; i < 9; ++i) s += std::to_string(r.int64(i).value());
            return s;
        });
    EXPECT_EQ(row.value(), "0video0.000000001111");
    // No schema_version table before: no backup.
    EXPECT_FALSE(fs::exists(dir.path() / kBackupFolder));
}

TEST(InitDb, VersionZeroIsBackedUpOnceBeforeTheUpgrade) {
    TempDir dir;
    RecordedLog log;
    make_database(dir.path() / kDatabaseFileName, kVersionZero);
    auto opened = init_db(dir.path(), log);
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(opened->warnings.empty());
    auto backups = backups_in(dir.path());
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(backups[0].starts_with(kBackupPrefix));
    // Eight digits of date, a hyphen and six digits of time make 15.
    EXPECT_EQ(backups[0].size(), std::string(kBackupPrefix).size() + 15);  // %Y%m%d-%H%M%S

    // The copy holds the database as it was: version 0 only, no videos table.
    auto copy = Database::open(dir.path() / kBackupFolder / backups[0], OpenMode::read_only);
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(get_schema_version(*copy), 0);
    EXPECT_EQ(get_schema_version(opened->db), 1);

    // Replacing the result with an error drops the open database before the next start. That start
    // finds version 1 and makes no second backup.
    opened = std::unexpected(DbError{});
    ASSERT_TRUE(init_db(dir.path(), log).has_value());
    EXPECT_EQ(backups_in(dir.path()).size(), 1u);
}

TEST(InitDb, RotationKeepsTheThreeNewestBackupsAndNothingElseIsTouched) {
    TempDir dir;
    RecordedLog log;
    const fs::path backups = dir.path() / kBackupFolder;
    fs::create_directories(backups);
    const auto now = fs::file_time_type::clock::now();
    // Makes backups aged 100, 99, 98 and 97 hours, with names that run in the same order. The
    // start adds a fifth, so the two oldest must go and `20000102` and `20000103` stay beside the
    // new one. `notes.txt` lacks the prefix and is neither counted nor removed.
    for (int i = 0; i < 4; ++i) {
        const fs::path old = backups / (std::string(kBackupPrefix) + "2000010" + std::to_string(i) + "-000000");
        // The temporary stream closes the file at the end of this statement. The time has to be
        // set after that, because a later write would replace it.
        std::ofstream(old) << "old";
        fs::last_write_time(old, now - std::chrono::hours(100 - i));
    }
    std::ofstream(backups / "notes.txt") << "keep me";
    make_database(dir.path() / kDatabaseFileName, kVersionZero);
    ASSERT_TRUE(init_db(dir.path(), log).has_value());
    auto left = backups_in(dir.path());
    ASSERT_EQ(left.size(), 4u);
    EXPECT_EQ(left[0], "notes.txt");
    EXPECT_EQ(left[1], std::string(kBackupPrefix) + "20000102-000000");
    EXPECT_EQ(left[2], std::string(kBackupPrefix) + "20000103-000000");
    EXPECT_TRUE(left[3].starts_with(kBackupPrefix));
}

// A plain file with the backup folder's name makes creating the folder fail. The user gets a
// warning that the backup failed, that the application goes on and that a manual backup is
// advised, while the log gets a line of its own. The upgrade to version 1 still takes place.
TEST(InitDb, FailedBackupWarnsAndStartsAnyway) {
    TempDir dir;
    std::ofstream(dir.path() / kBackupFolder) << "a file in the way";
    make_database(dir.path() / kDatabaseFileName, kVersionZero);
    RecordedLog log;
    auto opened = init_db(dir.path(), log);
    const std::string err = log.take_err();
    ASSERT_TRUE(opened.has_value());
    ASSERT_EQ(opened->warnings.size(), 1u);
    const std::string& warning = opened->warnings[0];
    EXPECT_TRUE(
        warning.starts_with("データベースのバックアップ作成に失敗しました。\n"
                            "ディスクの空き容量が不足している可能性があります。\n"
                            "アプリは起動を継続しますが、データ保全のため、設定画面から\n"
                            "「ライブラリ全体のバックアップ」を手動で実行することをおすすめします。\n\n詳細: "))
        << warning;
    // what creating the folder reports when a file stands at its place
    EXPECT_TRUE(warning.ends_with("詳細: File exists (os error 17)")) << warning;
    EXPECT_NE(err.find("[backup] pre-init backup failed: "), std::string::npos);
    EXPECT_EQ(get_schema_version(opened->db), 1);
}

// The source holds 250 blobs of 4000 bytes, a million bytes in all, against a limit of 65,536
// bytes per file, so the copy has to break off after it has begun. What was written by then must
// be removed, and the older backup must stay.
TEST(InitDb, FailedCopyLeavesNoPartialBackupBehind) {
    TempDir dir;
    const fs::path backups = dir.path() / kBackupFolder;
    fs::create_directories(backups);
    const fs::path good = backups / (std::string(kBackupPrefix) + "20000101-000000");
    std::ofstream(good) << "good";
    // A database of about 1 MB, version 0.
    make_database(dir.path() / kDatabaseFileName,
                  std::string(kVersionZero) +
                      "CREATE TABLE filler (b BLOB);"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                      "INSERT INTO filler SELECT randomblob(4000) FROM n;");
    // In a child whose file-size limit stops the copy part of the way through.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process at the limit. Ignored, it lets the write fail
        // with an error that the backup code can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (std::freopen((dir.path() / "stderr.txt").c_str(), "w", stderr) == nullptr) _exit(2);
        StandardStreams console;
        (void)init_db(dir.path(), console);
        // `_exit` leaves without exit handlers and without flushing output buffers copied from the
        // parent, so the child does not repeat the test program's own ending.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream log(dir.path() / "stderr.txt");
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("[backup] pre-init backup failed: backup run: "), std::string::npos) << logged;
    EXPECT_EQ(backups_in(dir.path()), std::vector<std::string>{good.filename()});
}

// Two rows share one path, so a unique index on it cannot be built. The start must succeed without
// it and without a warning, and both videos stay in the library.
TEST(InitDb, DuplicateVideoUrlsStartWithoutTheUniqueIndex) {
    TempDir dir;
    RecordedLog log;
    make_database(
        dir.path() / kDatabaseFileName,
        "CREATE TABLE videos (id TEXT PRIMARY KEY, title TEXT NOT NULL, duration INTEGER NOT NULL, "
        "thumbnail_url TEXT NOT NULL, video_url TEXT NOT NULL, created_at TEXT NOT NULL);"
        "INSERT INTO videos VALUES ('a', 'a', 1, '', '/same.mp4', 'x'), ('b', 'b', 1, '', '/same.mp4', 'x');");
    auto opened = init_db(dir.path(), log);
    ASSERT_TRUE(opened.has_value());
    EXPECT_TRUE(opened->warnings.empty());
    auto indexes = schema_objects(opened->db, "index");
    EXPECT_EQ(std::count(indexes.begin(), indexes.end(), "idx_video_url"), 0);
}

TEST(Startup, FatalFailuresNameTheirCause) {
    TempDir dir;
    RecordedLog log;
    std::ofstream(dir.path() / kDatabaseFileName) << "this is not a database, just text long enough to matter";
    auto state = open_program_state(dir.path(), log);
    ASSERT_FALSE(state.has_value());
    EXPECT_EQ(state.error(), "Failed to initialize database: file is not a database");

    std::ofstream(dir.path() / "plainfile") << "x";
    // A regular file stands where a folder is needed, which the system reports as error 20, not a
    // directory.
    auto blocked = open_program_state(dir.path() / "plainfile" / "sub", log);
    ASSERT_FALSE(blocked.has_value());
    EXPECT_NE(blocked.error().find("(os error 20)"), std::string::npos) << blocked.error();
}

// SQLite normally leaves foreign keys unchecked until a connection turns them on. The insert names
// a video and a tag that do not exist, so it is refused just when that setting is in force on the
// program's connection.
TEST(Startup, ForeignKeysAreEnforced) {
    TempDir dir;
    RecordedLog log;
    auto state = open_program_state(dir.path(), log);
    ASSERT_TRUE(state.has_value());
    auto db = (*state)->db.lock();
    auto refused = db->execute("INSERT INTO video_tags (video_id, tag_id) VALUES ('nope', 'nope')");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace rk
