/*
 * Runs the library import, preview and export commands through their JSON text and compares the
 * reply, "OK " or "ERR " and what follows, with the state left behind. A typical test fills the
 * current library, packs a manifest and raw entries into a zip, imports it, then compares a
 * textual snapshot of the tables and image folders. Refused imports must leave that snapshot as it
 * was and no staging folder behind. The tests for memory and free space run the command in a child
 * process, because those limits have to apply to the importing program and not to the test runner.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "archive_test_support.hpp"
#include "child_invoke.hpp"
#include "exchange/library_import.hpp"
#include "exchange/manifest.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

// Shared helpers for building archives, importing them and describing the resulting library as
// text. Archives are written under `outside`, while the library under test lives in `dir`.
class LibraryImportTest : public test::LibraryTest {
protected:
    // `mappings` is pasted in as raw JSON, so a test can pass malformed mappings, while the
    // archive path goes through Json so that quotes, backslashes and even a NUL arrive escaped.
    std::string import_from(const std::string& archive, const std::string& mappings = "[]") {
        return invoke("import_library",
                      R"({"inputPath":)" + Json(archive).dump() + R"(,"pathMappings":)" + mappings + "}");
    }
    std::string import_from(const fs::path& archive, const std::string& mappings = "[]") {
        return import_from(archive.string(), mappings);
    }

    // An archive of `manifest` and further entries.
    fs::path archive_of(const LibraryExport& manifest, std::vector<test::RawEntry> entries = {}) {
        // The manifest goes in front, so the entries a test passes follow it in the order given,
        // which matters where two entries share a name.
        entries.insert(entries.begin(), {"rkp_export.json", serialize_library_export(manifest), true});
        // The counter gives each archive a name of its own, so a test can build several before it
        // imports the first.
        const fs::path path = outside.path() / ("archive" + std::to_string(++archives_) + ".zip");
        test::write_zip(path, entries);
        return path;
    }

    // Every row of the six tables and every file of the two image folders.
    std::string snapshot() {
        // Each query adds one line, even for an empty table, and each folder adds one more, so an
        // empty library reads as exactly eight newlines. NULL columns go through IFNULL because in
        // SQLite `||` with a NULL gives NULL and would lose the rest of the row. ORDER BY 1 sorts
        // by the joined text and not by position: "p1|v1|1" comes before "p1|v2|0".
        std::string all;
        for (const char* query :
             {"SELECT id || '|' || title || '|' || video_url || '|' || thumbnail_url || '|' || last_position FROM "
              "videos "
              "ORDER BY id",
              "SELECT id || '|' || name || '|' || category || '|' || IFNULL(representative_thumbnail, '-') FROM tags "
              "ORDER BY id",
              "SELECT video_id || '|' || tag_id FROM video_tags ORDER BY 1", "SELECT id FROM playlists ORDER BY id",
              "SELECT playlist_id || '|' || video_id || '|' || position FROM playlist_videos ORDER BY 1",
              "SELECT folder_path || '|' || thumbnail_path FROM folder_thumbnails ORDER BY 1"})
            all += column(query) + "\n";
        return all + files(thumbnails()) + files(cards());
    }

    // Lists a folder as "name=bytes;" for a plain file and "name/;" for anything else. The symlink
    // test is needed because is_regular_file follows links: without it a link to a file would look
    // like a file. The set sorts the names, since directory iteration has no fixed order. A folder
    // that doesn't exist gives the same text as an empty one.
    static std::string files(const fs::path& folder) {
        std::set<std::string> found;
        if (fs::exists(folder))
            for (const auto& entry : fs::recursive_directory_iterator(folder))
                found.insert(
                    fs::relative(entry.path(), folder).string() +
                    (entry.is_regular_file() && !entry.is_symlink() ? "=" + test::file_bytes(entry.path()) : "/"));
        std::string listed;
        for (const auto& name : found) listed += name + ";";
        return listed + "\n";
    }

    // Looks at the direct children of the data folder for a name with the staging prefix. It is
    // checked after successful imports as well as refused ones, since both have to clean up.
    bool staging_left() const {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().starts_with(kImportStagingPrefix)) return true;
        return false;
    }

    // A library to be replaced: one record of each kind and an image in each folder.
    void add_current_library() {
        // Records are added before the links that name them. The tag and the folder share one card
        // image, and the image files below are written at the very paths the rows hold.
        add_video("old", "/m/old.mp4", (thumbnails() / "old.webp").string());
        add_tag("oldtag", "c", (cards() / "oldcard.webp").string());
        link_tag("old", "oldtag");
        add_playlist("oldlist");
        add_entry("oldlist", "old", 0);
        add_folder_card("/m", (cards() / "oldcard.webp").string());
        // A position other than zero makes the snapshot show whether this row survived: imported
        // rows read 0.0.
        sql("UPDATE videos SET last_position = 42.5");
        write_file(thumbnails() / "old.webp", "old thumb");
        write_file(cards() / "oldcard.webp", "old card");
    }

    // The export time is fixed so that replies can be compared as whole strings. `source_dir` is
    // the folder that image paths in the manifest are taken to lie under when an import rewrites
    // them.
    static LibraryExport manifest_from(const std::string& source_dir) {
        LibraryExport manifest;
        manifest.exported_at = "2024-01-01T00:00:00+00:00";
        manifest.source_app_data_dir = source_dir;
        return manifest;
    }

    // Builds a row whose title follows from its id, so "a" gives "title a" in the snapshots.
    // Without a thumbnail argument the row has an empty image path.
    static VideoRow video(const std::string& id, const std::string& path, const std::string& thumbnail = "") {
        return {id,      "title " + id, 60,           thumbnail, path, "2024-01-01T00:00:00+00:00", 1, "640x360", 100,
                "video", std::nullopt,  std::nullopt, false,     false};
    }

    // Number of the last archive made, shared by archive_of and the reversed archives of one test.
    // GoogleTest builds a new fixture for each test, so it starts at 0 each time.
    int archives_ = 0;
};

// A full round trip: a second program state is filled and exported, and its archive then replaces
// a library that already has content. The manifest thus comes from the real exporter and not from
// the helpers above.
TEST_F(LibraryImportTest, ExportedLibraryComesBackInAnotherDataFolderWithPathsRewritten) {
    // The library exported from another installation.
    test::TempDir source_dir;
    auto opened = open_program_state(source_dir.path(), host.console);
    ASSERT_TRUE(opened.has_value());
    ProgramState& source = **opened;
    const std::string from = source_dir.path().string();
    {
        // The lock is confined to this block, so it is released before the export runs on the same
        // program state.
        auto db = source.db.lock();
        // The two videos differ in nearly every column, with NULLs in different places. Image
        // paths begin with the source data folder and media paths with /old/media, so the two
        // kinds of rewriting can be told apart afterwards.
        ASSERT_TRUE(db->execute_batch(
            ("INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating, resolution, "
             "file_size, media_type, artist, album, needs_external_player, custom_thumbnail, last_position) VALUES "
             "('v1', 'One', 61, '" +
             from +
             "/thumbnails/v1.webp', '/old/media/one.mp4', '2024-01-02T00:00:00+00:00', "
             "-2, '1920x1080', 1234, 'video', NULL, 'al', 1, 0, 30.5), "
             "('v2', 'Two', 5, '', '/old/media/sub/two.mp3', '2024-01-03T00:00:00+00:00', 0, NULL, NULL, 'audio', "
             "'ar', NULL, 0, 1, 0);"
             "INSERT INTO tags VALUES ('t1', 'n', 'c', '" +
             from +
             "/card_thumbnails/t1.webp'), ('t2', 'm', 'c', NULL);"
             "INSERT INTO video_tags VALUES ('v1', 't1'), ('v2', 't1');"
             "INSERT INTO playlists VALUES ('p1', 'list', '2024-01-04T00:00:00+00:00');"
             "INSERT INTO playlist_videos VALUES ('p1', 'v2', 0), ('p1', 'v1', 1);"
             "INSERT INTO folder_thumbnails VALUES ('/old/media', '" +
             from + "/card_thumbnails/f.webp');")
                .c_str()));
    }
    // One file for each of the three image paths stored above, which is where
    // "thumbnails_copied":3 in the reply comes from.
    write_file(source_dir.path() / "thumbnails" / "v1.webp", "thumb one");
    write_file(source_dir.path() / "card_thumbnails" / "t1.webp", "tag card");
    write_file(source_dir.path() / "card_thumbnails" / "f.webp", "folder card");
    const fs::path archive = outside.path() / "library.zip";
    test::RecordingHost source_host;
    CommandReply exported;
    // `exported` is read as soon as this call returns, so the reply has to arrive before then. The
    // second bookmark names v9, a video that doesn't exist: bookmarks are handed through to the
    // import reply without being matched against the videos.
    command_dispatcher(
        {"export_library",
         Json{{"outputPath", archive.string()},
              {"includeThumbnails", true},
              {"bookmarks", Json::parse(R"([["v1","bm_1",12,"data:a"],["v9","bm_2",0.000001,""]])")}}},
        [&](CommandReply reply) { exported = std::move(reply); }, &source, source_host);
    ASSERT_TRUE(exported.ok) << exported.body;

    add_current_library();
    const auto setting = [&](const char* pragma) {
        return state->db.lock()->query_row(pragma, [](const Statement& row) { return row.int64(0); }).value_or(-1);
    };
    const std::int64_t map = setting("PRAGMA mmap_size"), cache = setting("PRAGMA cache_size");
    // The second mapping has an empty `from`, which is a prefix of every path. It must change
    // nothing, or the paths below would begin with "x". Bookmark times come back as floating-point
    // numbers: 12 as 12.0 and 0.000001 as 1e-6.
    EXPECT_EQ(
        import_from(archive, R"([{"from":"/old/media","to":"/new/media"},{"from":"","to":"x"}])"),
        R"(OK {"videos_added":2,"videos_skipped":0,"tags_added":2,"tags_skipped":0,"playlists_added":1,)"
        R"("thumbnails_copied":3,"bookmarks":[{"video_id":"v1","bookmark_id":"bm_1","time":12.0,"thumbnail":"data:a"},)"
        R"({"video_id":"v9","bookmark_id":"bm_2","time":1e-6,"thumbnail":""}]})");

    const std::string to = dir.path().string();
    // The old library is gone and not merged. The folder /old/media equals the mapping's `from` in
    // full and is rewritten like the longer paths. v1 had a last position of 30.5 in the source
    // but reads 0.0 here, because playback positions do not come across.
    EXPECT_EQ(snapshot(), "v1|One|/new/media/one.mp4|" + to +
                              "/thumbnails/v1.webp|0.0,v2|Two|/new/media/sub/two.mp3||0.0\n" + "t1|n|c|" + to +
                              "/card_thumbnails/t1.webp,t2|m|c|-\nv1|t1,v2|t1\np1\np1|v1|1,p1|v2|0\n" + "/new/media|" +
                              to +
                              "/card_thumbnails/f.webp\nv1.webp=thumb one;\nf.webp=folder card;t1.webp=tag card;\n");
    // The columns joined without separators: -2, 1920x1080, 1234, video, - for the NULL artist,
    // al, 1 and 0.
    EXPECT_EQ(column("SELECT rating || resolution || file_size || media_type || IFNULL(artist, '-') || album || "
                     "needs_external_player || custom_thumbnail FROM videos WHERE id = 'v1'"),
              "-21920x10801234video-al10");
    EXPECT_FALSE(staging_left());
    // The connection's own settings are back.
    EXPECT_EQ(setting("PRAGMA mmap_size"), map);
    EXPECT_EQ(setting("PRAGMA cache_size"), cache);
    // The replaced library was backed up first.
    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(dir.path() / kBackupFolder)) backups.push_back(entry.path());
    // Exactly one backup is required before backups[0] is used, and it has to hold the replaced
    // video, not the imported ones.
    ASSERT_EQ(backups.size(), 1u);
    auto backup = Database::open(backups[0], OpenMode::read_only);
    ASSERT_TRUE(backup.has_value());
    EXPECT_EQ(backup->query_row("SELECT id FROM videos", [](const Statement& row) { return row.text(0); }).value(),
              "old");
}

TEST_F(LibraryImportTest, ImagesOfAnotherDataFolderNameTheExtractedFiles) {
    const std::string here = dir.path().string();
    // The first source is this data folder without its last character, so for /tmp/abc it is
    // /tmp/ab. A rewritten path still begins with the source text, and replacing that text a
    // second time would give /tmp/abcc. The second source is a Windows folder, whose image paths
    // have to be recognised by their backslashes.
    for (const std::string& source :
         {here.substr(0, here.size() - 1), std::string("C:\\Users\\old\\AppData\\Roaming\\rk")}) {
        const char separator = source.starts_with("C:") ? '\\' : '/';
        // Appends a path to the source folder, written with the separator that folder uses.
        const auto at = [&](std::string path) {
            std::replace(path.begin(), path.end(), '/', separator);
            return source + path;
        };
        LibraryExport manifest = manifest_from(source);
        manifest.videos = {video("v", "/m/v.mp4", at("/thumbnails/w1.webp"))};
        manifest.tags = {{"t", "n", "c", at("/card_thumbnails/c.webp")}};
        manifest.folder_thumbnails = {{"/m", at("/card_thumbnails/f.webp")}};
        ASSERT_TRUE(import_from(archive_of(manifest, {{"thumbnails/w1.webp", "w"},
                                                      {"card_thumbnails/c.webp", "c"},
                                                      {"card_thumbnails/f.webp", "f"}}))
                        .starts_with("OK "));
        // Checks that each stored path names a real file instead of comparing its text. Each table
        // holds a single row, because the second round replaces the library of the first.
        for (const char* query : {"SELECT thumbnail_url FROM videos", "SELECT representative_thumbnail FROM tags",
                                  "SELECT thumbnail_path FROM folder_thumbnails"}) {
            const std::string image = column(query);
            EXPECT_TRUE(fs::is_regular_file(image)) << source << ": " << image;
        }
    }
}

TEST_F(LibraryImportTest, PreviewCountsAndSamplesOnePathPerRoot) {
    LibraryExport manifest = manifest_from("C:\\Users\\a\\AppData");
    manifest.version = 7;
    // The first two paths share a root and give one sample, the first of them. /HOME gets its own
    // sample because roots are compared with case. The count still covers all four videos.
    manifest.videos = {video("1", "/home/bob/a.mp4"), video("2", "/home/bob/b/c.mp4"), video("3", "/media/x.mp4"),
                       video("4", "/HOME/bob/d.mp4")};
    manifest.tags = {{"t", "n", "c", std::nullopt}};
    const fs::path archive = archive_of(manifest);
    EXPECT_EQ(
        invoke("preview_library_import", R"({"inputPath":)" + Json(archive.string()).dump() + "}"),
        R"(OK {"version":7,"exported_at":"2024-01-01T00:00:00+00:00","source_app_data_dir":"C:\\Users\\a\\AppData",)"
        R"("videos":4,"tags":1,"playlists":0,"sample_video_paths":["/home/bob/a.mp4","/media/x.mp4","/HOME/bob/d.mp4"]})");
    // A preview reads the archive and stores nothing.
    EXPECT_EQ(count_rows("videos"), 0);
    // A path holding a NUL names no archive, not the one before the NUL; the message quotes it as given.
    const std::string holding_nul = archive.string() + std::string("\0x", 2);
    const std::string refusal = "ERR open zip " + holding_nul + ": No such file or directory (os error 2)";
    EXPECT_EQ(invoke("preview_library_import", Json{{"inputPath", holding_nul}}.dump()), refusal);
    EXPECT_EQ(import_from(holding_nul), refusal);
}

TEST_F(LibraryImportTest, RowsTheDatabaseIgnoresAreCountedAsSkipped) {
    add_current_library();
    LibraryExport manifest = manifest_from("/src");
    // A path holding a NUL names no file: its row is skipped too, never
    // stored as the empty path; an image path holding one names no image.
    const std::string nul("\0", 1);
    // Three rows go in: a, b and f. Four are skipped: the second a repeats an id, c has the path
    // /new/b.mp4 that b already took once its own was mapped, and d and e hold a NUL. So
    // duplicates are judged on mapped paths. f is kept with an empty thumbnail.
    manifest.videos = {video("a", "/m/a.mp4"),
                       video("a", "/m/other.mp4"),
                       video("b", "/old/b.mp4"),
                       video("c", "/new/b.mp4"),
                       video("d", "/m/d.mp4" + nul + "x"),
                       video("e", "/m/e.mp4" + nul + "y"),
                       video("f", "/m/f.mp4", "/src/thumbnails/f.webp" + nul)};
    manifest.tags = {{"t", "n", "c", std::nullopt}, {"t", "n2", "c", std::nullopt}};
    manifest.playlists = {{"p", "l", "x"}, {"p", "l", "x"}};
    // After mapping, the first two cards are for the same folder, /new/f. Here the later one wins,
    // unlike videos and tags, where the first row stays.
    manifest.folder_thumbnails = {{"/old/f", "/1.webp"}, {"/new/f", "/2.webp"}, {"/m" + nul + "g", "/3.webp"}};
    EXPECT_EQ(import_from(archive_of(manifest), R"([{"from":"/old/","to":"/new/"}])"),
              R"(OK {"videos_added":3,"videos_skipped":4,"tags_added":1,"tags_skipped":1,"playlists_added":1,)"
              R"("thumbnails_copied":0,"bookmarks":[]})");
    EXPECT_EQ(column("SELECT id || ':' || video_url || ':' || thumbnail_url FROM videos ORDER BY id"),
              "a:/m/a.mp4:,b:/new/b.mp4:,f:/m/f.mp4:");
    EXPECT_EQ(column("SELECT folder_path || thumbnail_path FROM folder_thumbnails"), "/new/f/2.webp");

    // A manifest without records is valid and empties the library, but both image folders must
    // still exist for later use.
    EXPECT_EQ(import_from(archive_of(manifest_from("/src"))),
              R"(OK {"videos_added":0,"videos_skipped":0,"tags_added":0,"tags_skipped":0,"playlists_added":0,)"
              R"("thumbnails_copied":0,"bookmarks":[]})");
    EXPECT_EQ(snapshot(), "\n\n\n\n\n\n\n\n");
    EXPECT_TRUE(fs::is_directory(thumbnails()) && fs::is_directory(cards()));
}

TEST_F(LibraryImportTest, LinksListedBeforeTheirRecordsImportAndTheIndexesStay) {
    add_current_library();
    // Lists each index with its SQL, so one recreated with a different definition would show too.
    // SQLite keeps no SQL for the indexes it makes itself for keys and unique columns, and those
    // are left out.
    const auto indexes = [&] {
        return column(
            "SELECT name || ':' || sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY 1");
    };
    const std::string indexes_before = indexes();
    LibraryExport manifest = manifest_from("/src");
    manifest.videos = {video("a", "/m/a.mp4"), video("b", "/m/b.mp4")};
    manifest.tags = {{"t", "n", "c", std::nullopt}};
    manifest.video_tags = {{"a", "t"}, {"b", "t"}};
    manifest.playlists = {{"p", "l", "x"}};
    manifest.playlist_videos = {{"p", "b", 0}, {"p", "a", 1}};
    // The manifest's members in reverse order: every link before its records.
    const auto reversed = [](const LibraryExport& m) {
        // ordered_json keeps members in the order they were inserted. The plain json type sorts
        // its keys, which would undo the reversal.
        const auto printed = nlohmann::ordered_json::parse(serialize_library_export(m));
        std::vector<std::string> keys;
        for (const auto& item : printed.items()) keys.push_back(item.key());
        auto out = nlohmann::ordered_json::object();
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) out[*key] = printed[*key];
        return out.dump();
    };
    const auto archive_reversed = [&](const LibraryExport& m) {
        const fs::path path = outside.path() / ("reversed" + std::to_string(++archives_) + ".zip");
        test::write_zip(path, {{"rkp_export.json", reversed(m), true}});
        return path;
    };

    EXPECT_EQ(import_from(archive_reversed(manifest)),
              R"(OK {"videos_added":2,"videos_skipped":0,"tags_added":1,"tags_skipped":0,"playlists_added":1,)"
              R"("thumbnails_copied":0,"bookmarks":[]})");
    // Kept as the state that the failing import further down has to leave in place.
    const std::string imported = snapshot();
    EXPECT_TRUE(
        imported.starts_with("a|title a|/m/a.mp4||0.0,b|title b|/m/b.mp4||0.0\nt|n|c|-\na|t,b|t\np\np|a|1,p|b|0\n"))
        << imported;
    EXPECT_EQ(indexes(), indexes_before);

    // One link to a tag that the manifest lacks refuses the whole import. The library from the
    // previous import must be intact, with its indexes, and not partly replaced.
    manifest.video_tags.push_back({"a", "missing"});
    EXPECT_EQ(import_from(archive_reversed(manifest)), "ERR FOREIGN KEY constraint failed");
    EXPECT_EQ(snapshot(), imported);
    EXPECT_EQ(indexes(), indexes_before);
}

TEST_F(LibraryImportTest, HostileEntryNamesAreSkippedAndLinksBecomePlainFiles) {
    add_current_library();
    // Four entries are extracted: ok.webp, the first dup.webp, sub/a.webp and link. Even a..b.webp
    // is skipped, so a ".." anywhere in the name is enough. The entry with mode 0120777 is a
    // symbolic link in Unix terms, and its target text becomes the content of a plain file.
    std::vector<test::RawEntry> entries = {
        {"thumbnails/../../evil.webp", "x"},
        {"thumbnails/a..b.webp", "x"},
        {"thumbnails//abs.webp", "x"},
        {"thumbnails/\\back.webp", "x"},
        {"thumbnails/c:x.webp", "x"},
        {"thumbnails/", ""},
        {"other/x.webp", "x"},
        {"thumbnails\\win.webp", "x"},
        {"card_thumbnails/ok.webp", "ok"},
        {"thumbnails/dup.webp", "first"},
        {"thumbnails/dup.webp", "second"},
        {"thumbnails/sub/a.webp", "a"},
        {"thumbnails/link", "/etc/passwd", false, 0120777},
        {"thumbnails/a*../../nul.webp", "x"},
    };
    // A NUL in a name (written over the "*") must not cut the ".." off.
    const fs::path archive = archive_of(manifest_from("/src"), entries);
    std::string bytes = test::file_bytes(archive);
    // A zip holds each name twice, in the entry's own header and in the central directory, so
    // every occurrence is patched. The replacement has the same length, which keeps the archive's
    // offsets and sizes right.
    for (auto at = bytes.find("a*../"); at != std::string::npos; at = bytes.find("a*../")) bytes[at + 1] = '\0';
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the import reads them.
    std::ofstream(archive, std::ios::binary) << bytes;
    EXPECT_TRUE(import_from(archive).ends_with(R"("thumbnails_copied":4,"bookmarks":[]})"));
    EXPECT_EQ(files(thumbnails()), "dup.webp=first;link=/etc/passwd;sub/;sub/a.webp=a;\n");
    EXPECT_EQ(files(cards()), "ok.webp=ok;\n");
    // A ".." that was followed could end in different places depending on the folder it starts
    // from, hence the checks in the data folder and in its parent.
    EXPECT_FALSE(fs::exists(dir.path() / "evil.webp"));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "evil.webp"));
    EXPECT_FALSE(fs::exists(dir.path() / "nul.webp"));
    EXPECT_FALSE(staging_left());
}

TEST_F(LibraryImportTest, RefusedArchivesLeaveTheLibraryAndItsImagesAsTheyWere) {
    // Every case below runs against this one library, so each refusal also shows that the one
    // before it left things usable.
    add_current_library();
    const std::string before = snapshot();
    LibraryExport manifest = manifest_from("/src");
    manifest.videos = {video("new", "/m/new.mp4")};

    LibraryExport dangling = manifest;
    dangling.video_tags = {{"new", "missing tag"}};
    const fs::path truncated = archive_of(manifest, {{"thumbnails/new.webp", std::string(5000, 'x')}});
    // A zip's central directory lies at the end of the file, so cutting the file in half removes
    // it.
    fs::resize_file(truncated, fs::file_size(truncated) / 2);
    const fs::path no_manifest = outside.path() / "plain.zip";
    test::write_zip(no_manifest, {{"thumbnails/a.webp", "a"}});
    const fs::path not_utf8 = outside.path() / "latin1.zip";
    // In UTF-8 the byte E9 starts a three-byte sequence, and the quote after it cannot continue
    // one.
    test::write_zip(not_utf8, {{"rkp_export.json", "{\"version\":1,\"x\":\"\xE9\"}"}});
    // An image that inflates past the size its entry states.
    const fs::path understated = archive_of(manifest, {{"thumbnails/a.webp", std::string(1 << 20, '\0'), true}});
    test::forge_stated_size(understated, "thumbnails/a.webp", 10);
    // The text before the brackets fills columns 1 to 5, so the column 133 in the expected answer
    // is the 128th opening bracket: parsing stops there and doesn't descend through all 100000.
    const fs::path deep = outside.path() / "deep.zip";
    test::write_zip(deep, {{"rkp_export.json", R"({"x":)" + std::string(100000, '['), true}});

    // An archive and how its refusal must begin. The rest of some messages holds the path of a
    // temporary folder, so it isn't compared here.
    struct Case {
        fs::path archive;
        std::string answer;  // its start
    };
    const Case cases[] = {
        // The database refuses a row after every image was extracted.
        {archive_of(dangling, {{"thumbnails/new.webp", "new"}, {"card_thumbnails/c.webp", "c"}}),
         "ERR FOREIGN KEY constraint failed"},
        // A deflate bomb: small in the archive, past the limit once inflated.
        {archive_of(manifest,
                    {{"thumbnails/a.webp", "a"}, {"thumbnails/bomb.webp", std::string((64 << 20) + 1, '\0'), true}}),
         "ERR write thumb "},
        {understated, "ERR write thumb "},
        {deep, "ERR parse json: recursion limit exceeded at line 1 column 133"},
        {truncated, "ERR read zip: invalid Zip archive: "},
        {no_manifest, "ERR rkp_export.json not found in zip: specified file not found in archive"},
        {not_utf8, "ERR read json from zip: stream did not contain valid UTF-8"},
        {outside.path() / "absent.zip",
         "ERR open zip " + (outside.path() / "absent.zip").string() + ": No such file or directory (os error 2)"},
        {outside.path(), "ERR read zip: i/o error: Is a directory (os error 21)"},
    };
    // Keeps the replies in the order of `cases`, because the checks after the loop pick the bomb
    // and the understated image by the indexes 1 and 2. Insert new cases after those or adjust the
    // indexes.
    std::vector<std::string> answers;
    for (const auto& c : cases) {
        answers.push_back(import_from(c.archive));
        EXPECT_TRUE(answers.back().starts_with(c.answer)) << answers.back();
        EXPECT_EQ(snapshot(), before) << c.answer;
        EXPECT_FALSE(staging_left()) << c.answer;
    }
    // 67108864 is 64 << 20, and the bomb is one byte longer, so this pins the exact limit.
    EXPECT_TRUE(answers[1].ends_with("bomb.webp\": image larger than 67108864 bytes")) << answers[1];
    EXPECT_TRUE(answers[2].ends_with("a.webp\": image larger than its stated size (10 bytes)")) << answers[2];
    EXPECT_EQ(invoke("preview_library_import", R"({"inputPath":)" + Json(outside.path().string()).dump() + "}"),
              "ERR read zip: i/o error: Is a directory (os error 21)");
}

// Small archives whose manifests hold a text of 256 MiB, or 128 MiB of white
// space: the preview and the import refuse the text as it arrives, and pass
// over the white space, within the memory of an ordinary import.
TEST_F(LibraryImportTest, AnOverlongManifestValueIsRefusedWithinBoundedMemory) {
    // `filler` MiB of `byte` after the manifest's `head`, then `tail`.
    const auto archive_with = [&](const std::string& name, const std::string& head, char byte, int filler,
                                  const std::string& tail) {
        const fs::path archive = outside.path() / name;
        // Written with minizip piece by piece, so the test itself never holds the long text in
        // memory.
        zipFile zip = zipOpen64(archive.c_str(), APPEND_STATUS_CREATE);
        EXPECT_NE(zip, nullptr);
        zip_fileinfo info{};
        EXPECT_EQ(
            zipOpenNewFileInZip64(zip, "rkp_export.json", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1),
            ZIP_OK);
        const auto put = [&](const std::string& text) {
            EXPECT_EQ(zipWriteInFileInZip(zip, text.data(), static_cast<unsigned>(text.size())), ZIP_OK);
        };
        put(head);
        // One buffer of 1 MiB is written `filler` times. Such uniform data deflates very well,
        // which keeps the archive small.
        const std::string mebibyte(1 << 20, byte);
        for (int i = 0; i < filler; ++i) put(mebibyte);
        put(tail);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
        // The path is returned as a quoted JSON string, ready to be pasted into the arguments.
        return Json(archive.string()).dump();
    };
    const std::string rest = R"("source_app_data_dir":"/x","videos":[],"tags":[],"video_tags":[],"playlists":[],)"
                             R"("playlist_videos":[],"folder_thumbnails":[]})";
    // The head leaves the string of exported_at open and the tail closes it, so all 256 MiB belong
    // to one value. In the next two archives the filler lies outside any value: between two
    // members, then after the closing brace.
    const std::string long_text =
        archive_with("long-text.zip", R"({"version":1,"exported_at":")", 'a', 256, "\"," + rest);
    const std::string spaces_inside = archive_with("spaces.zip", R"({"version":1,"exported_at":"t",)", ' ', 128, rest);
    const std::string spaces_after =
        archive_with("spaces-after.zip", R"({"version":1,"exported_at":"t",)" + rest, ' ', 128, "");
    add_current_library();
    const std::string before = snapshot();

    test::ChildOptions in_320_mib;
    // A limit on address space holds for a whole process, so it is set on the child and leaves the
    // test runner alone.
    in_320_mib.address_space = std::uint64_t{320} << 20;
    const std::string too_long = "ERR read json from zip: the manifest holds a value longer than 4194304 bytes";
    const std::string read = R"(OK {"version":1,"exported_at":"t","source_app_data_dir":"/x","videos":0,)";
    // 4194304 bytes is 4 MiB, far below the 256 MiB value. The white space is not a value, so the
    // 128 MiB of it don't count towards that limit and the manifest reads normally.
    for (const auto& [archive, answer] :
         {std::pair{long_text, too_long}, {spaces_inside, read}, {spaces_after, read}}) {
        const auto preview =
            test::run_invoke(data(), "preview_library_import", R"({"inputPath":)" + archive + "}", in_320_mib);
        EXPECT_TRUE(preview.output.starts_with(answer)) << archive << ": " << preview.output;
    }
    // The import reads the manifest too and must give the same refusal, before it has touched the
    // tables or left a staging folder.
    const auto import = test::run_invoke(data(), "import_library",
                                         R"({"inputPath":)" + long_text + R"(,"pathMappings":[]})", in_320_mib);
    EXPECT_EQ(import.output, too_long);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(staging_left());
}

// The images' stated sizes are held against the free space before anything
// is extracted, keeping 5% of the volume free (of 512 MiB at most): on a
// fresh volume of 64 MiB, 40 MiB of images fit and 62 MiB do not.
TEST_F(LibraryImportTest, ImagesAreCheckedAgainstTheFreeSpaceKeepingAReserve) {
    const fs::path volume = outside.path() / "volume";
    fs::create_directories(volume);
    // Each image is 2 MiB of zeros, so 40 MiB make 20 images, and each stays well below the size
    // limit for a single image.
    const auto archive_of_images = [&](int mebibytes) {
        std::vector<test::RawEntry> entries;
        for (int i = 0; i < mebibytes / 2; ++i)
            entries.push_back({fmt::format("thumbnails/{}.webp", i), std::string(2 << 20, '\0'), true});
        return archive_of(manifest_from("/src"), entries);
    };
    // A volume of its own, in a mount namespace of its own.
    const auto import_on_volume = [&](const fs::path& archive) {
        // unshare maps the user to root in a new user namespace, which allows the mount, and the
        // mount goes away with the process. In the script $1 is the volume, $2 the program, $3 the
        // command and $4 its arguments. The archive lies beside the volume folder and not in it,
        // so the mount doesn't hide it.
        return test::run_program(
            {"unshare", "-rm", "sh", "-c",
             R"(mount -t tmpfs -o size=64m none "$1" || exit 77; exec "$2" --data-dir "$1/data" "$3" "$4")", "sh",
             volume.string(), RK_INVOKE_PATH, "import_library",
             R"({"inputPath":)" + Json(archive.string()).dump() + R"(,"pathMappings":[]})"});
    };
    const auto fits = import_on_volume(archive_of_images(40));
    // A failed mount exits before the program starts and prints nothing, so empty output is taken
    // as a missing feature of the machine and skips the test.
    if (fits.output.empty()) GTEST_SKIP() << "no mount namespace here to make a small volume in";
    EXPECT_TRUE(fits.output.starts_with("OK ")) << fits.output;
    EXPECT_TRUE(fits.output.find(R"("thumbnails_copied":20,)") != std::string::npos) << fits.output;
    // 5% of 64 MiB is 3.2 MiB, which leaves about 60.8 MiB to use. 62 MiB would fit the bare
    // volume, so it is the reserve that refuses it. The message gives 62 * 1048576 = 65011712
    // bytes.
    const auto refused = import_on_volume(archive_of_images(62));
    EXPECT_TRUE(
        refused.output.starts_with("ERR the archive's images (65011712 bytes) are larger than the free space ("))
        << refused.output;
}

TEST_F(LibraryImportTest, PathMappingsFollowTheRecordRules) {
    const fs::path archive = archive_of(manifest_from("/src"));
    const std::string prefix = "ERR invalid args `pathMappings` for command `import_library`: ";
    // A mapping may be an object or an array of exactly two elements, and unknown members are
    // ignored. In the third case both fields are wrong and `to` is written first, yet the fault
    // named is that of `from`: members are read in key order, not in the order of the text.
    const std::pair<std::string, std::string> cases[] = {
        {"null", prefix + "invalid type: null, expected a sequence"},
        {R"([{"from":"a"}])", prefix + "missing field `to`"},
        {R"([{"to":1,"from":null}])", prefix + "invalid type: null, expected a string"},
        {R"([["a"]])", prefix + "invalid length 1, expected struct PathMapping with 2 elements"},
        {R"([["a","b","c"]])", prefix + "invalid length 3, expected fewer elements in array"},
        {R"(["a"])", prefix + "invalid type: string \"a\", expected struct PathMapping"},
        {R"([["a","b"],{"from":"c","to":"d","x":[1]}])", "OK"},
    };
    for (const auto& [mappings, answer] : cases)
        EXPECT_TRUE(import_from(archive, mappings).starts_with(answer)) << mappings;
    // "x" is not an archive the test made, but the reply is about the missing key, so arguments
    // are checked before the archive is opened.
    EXPECT_EQ(invoke("import_library", R"({"inputPath":"x"})"),
              prefix + "command import_library missing required key pathMappings");
}

TEST_F(LibraryImportTest, BookmarkArgumentsAreReadInKeyOrder) {
    // time sorts before video_id: its fault is the one named.
    EXPECT_EQ(invoke("export_library", R"({"outputPath":"/nonexistent/a.zip","includeThumbnails":false,)"
                                       R"("bookmarks":[{"video_id":1,"time":null,"bookmark_id":"b","thumbnail":""}]})"),
              "ERR invalid args `bookmarks` for command `export_library`: invalid type: null, expected f64");
    // Both time and video_id are absent here, and video_id is the one named although time sorts
    // first. Key order decides between faulty values, but not between missing fields.
    EXPECT_EQ(invoke("export_library", R"({"outputPath":"/nonexistent/a.zip","includeThumbnails":false,)"
                                       R"("bookmarks":[{"bookmark_id":"b","thumbnail":""}]})"),
              "ERR invalid args `bookmarks` for command `export_library`: missing field `video_id`");
}

}  // namespace
}  // namespace rk
