/*
 * Runs export_library on small libraries and inspects the archive it leaves, both the raw ZIP
 * directory and the manifest read back from it. The tests fill the database and image folders as
 * needed, export through export_to, then compare the answer text and the entries. The failure
 * cases also check what must stay untouched, such as an earlier archive or a pipe at the output
 * path.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "archive_test_support.hpp"
#include "byte_sources.hpp"
#include "exchange/archive.hpp"
#include "exchange/manifest.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class LibraryExportTest : public test::LibraryTest {
protected:
    // The argument text is joined by hand so that `more` can add bookmarks of any shape, including
    // malformed ones; it must start with its own comma.
    std::string export_to(const fs::path& output, bool thumbnails = true, const std::string& more = "") {
        return invoke("export_library", R"({"outputPath":)" + Json(output.string()).dump() +
                                            R"(,"includeThumbnails":)" + (thumbnails ? "true" : "false") + more + "}");
    }
    // Reads the manifest back with the program's own reader. An archive without rkp_export.json
    // ends the test by an exception from value(), while a manifest that cannot be read is reported
    // and yields an empty one.
    static LibraryExport manifest_of(const fs::path& archive) {
        auto reader = ArchiveReader::open(archive.string());
        EXPECT_TRUE(reader.has_value());
        auto entry = reader->open_entry(reader->locate("rkp_export.json").value());
        auto read = test::read_whole_manifest(entry.value(), UINT64_MAX);
        EXPECT_TRUE(read.has_value()) << read.error().message;
        return read.value_or(LibraryExport{});
    }
    static std::string failure(const std::string& detail) {
        return "ERR ライブラリのエクスポートに失敗しました。\nディスクの空き容量が不足している可能性があります。\n"
               "途中まで書き込まれたファイルは自動的に削除しました。\n\n詳細: " +
               detail;
    }
    // Files other than `keep` in the folder of `output`: a leftover working file shows here.
    static std::vector<std::string> others_beside(const fs::path& output) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(output.parent_path()))
            if (entry.path() != output) names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(LibraryExportTest, ArchiveHoldsTheManifestThenBothImageFolders) {
    add_video("v1", (media() / "a.mp4").string(), (thumbnails() / "v1.webp").string());
    add_tag("t1", "c", (cards() / "c.webp").string());
    link_tag("v1", "t1");
    add_playlist("p1");
    add_entry("p1", "v1", 0);
    write_file(thumbnails() / "v1.webp", "one");
    write_file(thumbnails() / "sub" / "s.webp", "two");
    // An empty folder, like a file outside the two image folders, gets no entry in the archive and
    // must not change the counts below.
    fs::create_directories(thumbnails() / "empty");
    write_file(cards() / "c.webp", "card");
    write_file(dir.path() / "other.txt");
    const fs::path output = outside.path() / "new" / "deeper" / "b.zip";
    const std::string bookmarks =
        R"(,"bookmarks":[{"video_id":"nobody","bookmark_id":"bm_1","time":1.5,"thumbnail":"data:x"},)"
        R"({"thumbnail":"","time":2,"bookmark_id":"bm_2","video_id":"nobody"},["nobody","bm_3",3,""]])";

    // The 3 copied images are two thumbnails and one card. The 3 bookmarks come as an object, an
    // object with its keys in another order and an array, and the video they name need not exist.
    EXPECT_EQ(export_to(output, true, bookmarks),
              R"(OK {"videos":1,"tags":1,"playlists":1,"thumbnails_copied":3,"bookmarks":3,"output_path":)" +
                  Json(output.string()).dump() + "}");
    const auto directory = test::read_central_directory(output);
    ASSERT_EQ(directory.entries.size(), 4u);
    EXPECT_EQ(directory.entries[0].name, "rkp_export.json");
    // Method 8 is deflate, used for the manifest; the images below are stored as they are, method
    // 0.
    EXPECT_EQ(directory.entries[0].method, 8u);
    // The order within a folder is the file system's, so the two names are compared as a set.
    std::set<std::string> thumbnails{directory.entries[1].name, directory.entries[2].name};
    EXPECT_EQ(thumbnails, (std::set<std::string>{"thumbnails/v1.webp", "thumbnails/sub/s.webp"}));
    EXPECT_EQ(directory.entries[3].name, "card_thumbnails/c.webp");
    for (const auto& entry : directory.entries) {
        if (entry.name != "rkp_export.json") {
            EXPECT_EQ(entry.method, 0u) << entry.name;
        }
        // A DOS date packs the years since 1980, the month and the day: 0x0021 is 0, 1 and 1, the
        // first of January 1980. The stamp does not follow the image files.
        EXPECT_EQ(entry.dos_date, 0x0021u);
        EXPECT_EQ(entry.dos_time, 0u);
        // High byte 3 means Unix, which makes the upper half of the external attributes a file
        // mode: 0100644 is a regular file that only its owner may write.
        EXPECT_EQ(entry.made_by >> 8, 3u);
        EXPECT_EQ(entry.external >> 16, 0100644u);
    }
    EXPECT_EQ(directory.comment_length, 0u);

    const LibraryExport manifest = manifest_of(output);
    EXPECT_EQ(manifest.source_app_data_dir, dir.path().string());
    EXPECT_EQ(manifest.videos.size(), 1u);
    EXPECT_EQ(manifest.video_tags, (std::vector<VideoTagPair>{{"v1", "t1"}}));
    EXPECT_EQ(manifest.playlist_videos, (std::vector<PlaylistVideoRow>{{"p1", "v1", 0}}));
    ASSERT_EQ(manifest.bookmarks.size(), 3u);
    // The whole number 2 is read as 2.0.
    EXPECT_EQ(manifest.bookmarks[1], (BookmarkRow{"nobody", "bm_2", 2.0, ""}));
    EXPECT_TRUE(manifest.exported_at.ends_with("+00:00"));
}

TEST_F(LibraryExportTest, WithoutImagesOnlyTheManifestIsWritten) {
    write_file(thumbnails() / "v1.webp");
    const fs::path output = outside.path() / "a.zip";
    // Bookmarks left out, null or empty come to the same. The second and third rounds also write
    // over the archive of the one before.
    for (const char* bookmarks : {"", R"(,"bookmarks":null)", R"(,"bookmarks":[])"}) {
        EXPECT_EQ(export_to(output, false, bookmarks),
                  R"(OK {"videos":0,"tags":0,"playlists":0,"thumbnails_copied":0,"bookmarks":0,"output_path":)" +
                      Json(output.string()).dump() + "}");
        const auto directory = test::read_central_directory(output);
        ASSERT_EQ(directory.entries.size(), 1u);
        EXPECT_TRUE(manifest_of(output).bookmarks.empty());
    }
}

TEST_F(LibraryExportTest, RowsThatCannotBeReadAreLeftOutAndOddValuesTakeDefaults) {
    add_video("ok", "/m/ok.mp4");
    add_video("real", "/m/real.mp4");
    add_video("badtitle", "/m/bad.mp4");
    add_video("odd", "/m/odd.mp4");
    add_tag("t", "c");
    add_tag("u", "c");
    link_tag("real", "t");
    // Two rows are made unreadable as a whole: this one by a fractional duration, the next by a
    // title whose single byte, FF, is not UTF-8.
    sql("UPDATE videos SET duration = 1.5 WHERE id = 'real'");
    sql("UPDATE videos SET title = CAST(X'FF' AS TEXT) WHERE id = 'badtitle'");
    // Bad values here cost only their own column. 3000000000 does not fit a signed 32-bit integer,
    // and the rating falls to 0; the blobs are not text, so media_type becomes video and
    // resolution stays empty; a flag of 2 counts as true, the text x as false.
    sql("UPDATE videos SET rating = 3000000000, media_type = X'00', needs_external_player = 2, custom_thumbnail = 'x',"
        " file_size = 'big', resolution = X'31', artist = 'a' WHERE id = 'odd'");
    // A blob in place of the image path empties that field but keeps the tag, so both tags are
    // counted.
    sql("UPDATE tags SET representative_thumbnail = X'35' WHERE id = 'u'");
    const fs::path output = outside.path() / "a.zip";
    EXPECT_TRUE(export_to(output, false).starts_with(R"(OK {"videos":2,"tags":2,)"));
    const LibraryExport manifest = manifest_of(output);
    ASSERT_EQ(manifest.videos.size(), 2u);
    EXPECT_EQ(manifest.videos[0].id, "ok");
    const VideoRow& odd = manifest.videos[1];
    EXPECT_EQ(odd.rating, 0);
    EXPECT_EQ(odd.media_type, "video");
    EXPECT_TRUE(odd.needs_external_player);
    EXPECT_FALSE(odd.custom_thumbnail);
    EXPECT_FALSE(odd.file_size.has_value());
    EXPECT_FALSE(odd.resolution.has_value());
    EXPECT_EQ(odd.artist, "a");
    EXPECT_FALSE(manifest.tags[1].representative_thumbnail.has_value());
    // The link of a row left out is written all the same.
    EXPECT_EQ(manifest.video_tags, (std::vector<VideoTagPair>{{"real", "t"}}));
}

TEST_F(LibraryExportTest, AFailedExportLeavesThePreviousArchiveAsItWas) {
    const fs::path output = outside.path() / "exports" / "backup.zip";
    write_file(output, "the previous archive");
    write_file(thumbnails() / "a.webp");
    // A file that opens but cannot be read: the export fails while writing.
    fs::create_symlink("/proc/self/mem", thumbnails() / "b.webp");
    // Reading starts at address 0, which is not mapped, hence error 5 from a file that opened
    // without trouble.
    const std::string answer = export_to(output);
    EXPECT_EQ(answer, failure("copy thumb " + Json((thumbnails() / "b.webp").string()).dump() +
                              ": Input/output error (os error 5)"));
    EXPECT_EQ(test::file_bytes(output), "the previous archive");
    EXPECT_TRUE(others_beside(output).empty()) << others_beside(output)[0];

    // With the unreadable link gone, the missing table is the one cause of failure left.
    fs::remove(thumbnails() / "b.webp");
    sql("DROP TABLE folder_thumbnails");
    EXPECT_TRUE(export_to(output).starts_with(failure("no such table: folder_thumbnails")));
    EXPECT_EQ(test::file_bytes(output), "the previous archive");

    write_file(outside.path() / "file");
    EXPECT_TRUE(export_to(outside.path() / "file" / "x.zip").starts_with(failure("create parent dir: ")));
}

TEST_F(LibraryExportTest, AnArchiveInsideTheThumbnailFolderDoesNotTakeItself) {
    write_file(thumbnails() / "a.webp", "a");
    const fs::path output = thumbnails() / "self.zip";
    // An older archive already lies in the folder being copied, so a plain walk would take it in
    // as a third entry. Only a.webp may be copied, which also rules out a working file.
    write_file(output, "older");
    EXPECT_TRUE(export_to(output).starts_with(R"(OK {"videos":0,"tags":0,"playlists":0,"thumbnails_copied":1,)"));
    const auto directory = test::read_central_directory(output);
    ASSERT_EQ(directory.entries.size(), 2u);
    EXPECT_EQ(directory.entries[1].name, "thumbnails/a.webp");
}

TEST_F(LibraryExportTest, ALinkIsWrittenThroughAndWhatIsNoFileIsRefused) {
    const fs::path real = outside.path() / "kept" / "real.zip";
    write_file(real, "older");
    const fs::path folder = outside.path() / "links";
    fs::create_directories(folder);
    fs::create_symlink(real, folder / "absolute.zip");
    // A relative target counts from the folder of the link, not from the working folder.
    fs::create_symlink("../kept/real.zip", folder / "relative.zip");
    fs::create_symlink("absolute.zip", folder / "chained.zip");
    // The target fresh.zip does not exist yet; the export must create it there rather than replace
    // the link.
    fs::create_symlink("../kept/fresh.zip", folder / "dangling.zip");
    const std::pair<const char*, fs::path> written[] = {{"absolute.zip", real},
                                                        {"relative.zip", real},
                                                        {"chained.zip", real},
                                                        {"dangling.zip", outside.path() / "kept" / "fresh.zip"}};
    for (const auto& [link, target] : written) {
        // With the target removed first, the manifest read below can only come from this export;
        // real.zip serves three of the links.
        fs::remove(target);
        EXPECT_TRUE(export_to(folder / link, false).starts_with("OK ")) << link;
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link << " was replaced";
        EXPECT_EQ(manifest_of(target).version, 1u) << link;
    }
    EXPECT_EQ(names_in(folder), "absolute.zip,chained.zip,dangling.zip,relative.zip");
    EXPECT_EQ(names_in(outside.path() / "kept"), "fresh.zip,real.zip");

    const fs::path pipe = outside.path() / "pipe";
    // Opening a pipe for writing waits until someone reads it, so an export that simply opened
    // this path would hang instead of answering.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_symlink(pipe, folder / "to-pipe.zip");
    const fs::path a_folder = outside.path() / "a-folder";
    fs::create_directories(a_folder);
    const std::pair<fs::path, std::string> refused[] = {
        {pipe, "not a regular file (a named pipe)"},
        {folder / "to-pipe.zip", "not a regular file (a named pipe)"},
        {a_folder, "Is a directory (os error 21)"},
    };
    // The message quotes the path as given, so the link to the pipe is named, not its target.
    for (const auto& [output, detail] : refused)
        EXPECT_EQ(export_to(output, false), failure("create zip " + Json(output.string()).dump() + ": " + detail));
    struct stat info {};
    EXPECT_TRUE(::stat(pipe.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) << "the pipe was replaced";
    EXPECT_TRUE(fs::is_empty(a_folder));

    // A path that names nothing fails where the archive would be made, in
    // the one form, quoting the path as given; nothing is made anywhere.
    const std::string cut = (outside.path() / "cut").string();
    // The explicit length 7 keeps the NUL in the string. A system call would stop at it and see
    // only the path of cut, which is why cut must not exist afterwards.
    const std::string holding_nul = cut + std::string("\0/x.zip", 7);
    const std::pair<std::string, std::string> nothing[] = {
        {"", R"("")"},
        {holding_nul, "\"" + cut + "\\0/x.zip\""},
    };
    const fs::path working_folder = fs::current_path();
    // An empty path could end up resolved against the working folder, so its names are compared
    // before and after.
    const auto names_here = names_in(working_folder);
    for (const auto& [output, quoted] : nothing)
        EXPECT_EQ(invoke("export_library", Json{{"outputPath", output}, {"includeThumbnails", false}}.dump()),
                  failure("create zip " + quoted + ": No such file or directory (os error 2)"));
    EXPECT_FALSE(fs::exists(cut));
    EXPECT_EQ(names_in(working_folder), names_here);
}

TEST_F(LibraryExportTest, MalformedBookmarksAreRefusedBeforeAnythingIsWritten) {
    const fs::path output = outside.path() / "a.zip";
    // The bookmark has all four fields, but null is no number for time.
    EXPECT_EQ(
        export_to(output, true, R"(,"bookmarks":[{"video_id":"v","bookmark_id":"b","time":null,"thumbnail":""}])"),
        "ERR invalid args `bookmarks` for command `export_library`: invalid type: null, expected f64");
    EXPECT_EQ(export_to(output, true, R"(,"bookmarks":{})"),
              "ERR invalid args `bookmarks` for command `export_library`: invalid type: map, expected a sequence");
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
}  // namespace rk
