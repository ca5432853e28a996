// expand_dropped_paths, list_folder_media_files, count_unregistered_per_folder
// and get_unprocessed_files on trees made in temporary folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Each test starts on the same tree below media(): eight files and two links, of which a.MP4,
// song.mp3, b.mkv, c.webm, d.flac and link-to-a.mp4 count as media. The names .mp4 and clip. look
// close to media names, but neither has an extension after a stem.
class FolderCommands : public test::LibraryTest {
protected:
    // write_file is relied on to make missing parent folders; the two links come last, once root
    // exists.
    void SetUp() override {
        LibraryTest::SetUp();
        // root/ a.MP4 notes.txt .mp4 clip. song.mp3
        //       sub/ b.mkv  sub/deep/ c.webm
        //       other/ d.flac
        //       link-to-other -> other     link-to-a.mp4 -> a.MP4
        for (const char* file :
             {"a.MP4", "notes.txt", ".mp4", "clip.", "song.mp3", "sub/b.mkv", "sub/deep/c.webm", "other/d.flac"})
            write_file(root() / file);
        fs::create_directory_symlink(root() / "other", root() / "link-to-other");
        fs::create_symlink(root() / "a.MP4", root() / "link-to-a.mp4");
    }
    fs::path root() const { return media() / "root"; }
    // Joins without normalising, so at("sub/./deep") keeps its dot. The tests use this to give one
    // folder under several spellings.
    std::string at(const std::string& relative) const { return (root() / relative).string(); }
    // Walk order depends on the file system, so answers are compared sorted. Sorting keeps
    // duplicates, so a path listed twice still fails the comparison.
    static Paths sorted(Json list) {
        Paths paths = list.get<Paths>();
        std::ranges::sort(paths);
        return paths;
    }
    static Paths sorted(Paths paths) {
        std::ranges::sort(paths);
        return paths;
    }
};

TEST_F(FolderCommands, ExpandDroppedPathsWalksFoldersAndListsGivenFilesOnce) {
    const Json dropped = invoke_ok("expand_dropped_paths", Json{{"paths", Paths{root().string()}}}.dump());
    // The extension matches in either case, and a link to a file is listed under its own name.
    // link-to-other is not entered on the walk, so d.flac appears once, below other.
    EXPECT_EQ(sorted(dropped["supported"]),
              sorted(Paths{at("a.MP4"), at("song.mp3"), at("sub/b.mkv"), at("sub/deep/c.webm"), at("other/d.flac"),
                           at("link-to-a.mp4")}));
    EXPECT_EQ(dropped["unsupported"], Json::array());

    // Repeats are dropped by the text of the path: sub and sub/ both lead to sub/b.mkv, listed
    // once, while sub/deep and sub/./deep give c.webm twice under two spellings. A path that does
    // not exist, such as missing.mp4, lands in neither list.
    const struct {
        Paths given;
        Paths supported;
        Paths unsupported;
    } cases[] = {
        {{}, {}, {}},
        {{at("a.MP4"), at("notes.txt"), at("a.MP4"), at("notes.txt"), at("missing.mp4")},
         {at("a.MP4")},
         {at("notes.txt")}},
        {{at(".mp4"), at("clip.")}, {}, {at(".mp4"), at("clip.")}},
        {{at("sub/deep/c.webm"), at("sub")}, {at("sub/deep/c.webm"), at("sub/b.mkv")}, {}},
        {{at("sub"), at("sub") + "/", at("sub/deep/c.webm")}, {at("sub/b.mkv"), at("sub/deep/c.webm")}, {}},
        {{at("sub/deep"), at("sub/./deep")}, {at("sub/deep/c.webm"), at("sub/./deep/c.webm")}, {}},
        {{at("link-to-other")}, {at("link-to-other/d.flac")}, {}},  // a link given is followed
        // A NUL names no file: neither the folder nor the file before it.
        {{root().string() + std::string("\0/a.MP4", 8), at("a.MP4") + std::string("\0.evil", 6)}, {}, {}},
    };
    for (const auto& c : cases) {
        const Json answer = invoke_ok("expand_dropped_paths", Json{{"paths", c.given}}.dump());
        EXPECT_EQ(sorted(answer["supported"]), sorted(c.supported)) << Json(c.given).dump();
        // Unsupported paths are compared unsorted, since they must come back in the order given.
        EXPECT_EQ(answer["unsupported"].get<Paths>(), c.unsupported) << Json(c.given).dump();
    }
    // A given file keeps its place ahead of the folder that holds it.
    const Json first = invoke_ok("expand_dropped_paths", Json{{"paths", Paths{at("sub/b.mkv"), at("sub")}}}.dump());
    EXPECT_EQ(first["supported"][0], at("sub/b.mkv"));
}

TEST_F(FolderCommands, WalksAreDepthFirstAndListEachFolderOnce) {
    write_file(root() / "sub/deep/e.ts");
    write_file(root() / "sub/f.avi");
    const Paths walked = invoke_ok("get_unprocessed_files", Json{{"path", at("sub")}}.dump()).get<Paths>();
    // Two files in sub and two in sub/deep; the positions below mean something only if all four
    // are there.
    ASSERT_EQ(walked.size(), 4u);
    // Everything below sub/deep comes together, between sub's own files.
    const auto c = std::ranges::find(walked, at("sub/deep/c.webm")) - walked.begin();
    const auto e = std::ranges::find(walked, at("sub/deep/e.ts")) - walked.begin();
    // Either file may come first, so only the distance counts: positions 1 and 2 pass, 0 and 2 do
    // not.
    EXPECT_EQ(std::abs(c - e), 1);
}

TEST_F(FolderCommands, NamesThatAreNotUtf8AreNeverRegisteredUnderAnotherText) {
    // The bytes ff, fe and fd never occur in UTF-8. Were they swapped for a replacement character,
    // the first two names would become one text that names neither file.
    write_file(root() / "bad\xff.mp4");
    write_file(root() / "bad\xfe.mp4");
    write_file(root() / "bad\xfd.txt");
    write_file(root() / "dir\xff/inside.mp4");
    (void)host.console.take_err();
    // Walked entries are never listed as unsupported: that list holds given paths only.
    const Json dropped =
        invoke_ok("expand_dropped_paths", Json{{"paths", Paths{root().string(), root().string()}}}.dump());
    const Paths unprocessed = invoke_ok("get_unprocessed_files", Json{{"path", root().string()}}.dump()).get<Paths>();
    const Json counts =
        invoke_ok("count_unregistered_per_folder", Json{{"folderPaths", Paths{root().string()}}}.dump());
    const std::string log = host.console.take_err();
    EXPECT_EQ(dropped["unsupported"], Json::array());
    // The six media files of the set-up tree, although root was given twice.
    EXPECT_EQ(dropped["supported"].size(), 6u);
    EXPECT_EQ(unprocessed.size(), 6u);  // the readable media files only
    // One level only: a.MP4, song.mp3 and link-to-a.mp4.
    EXPECT_EQ(counts[root().string()], 3);
    // Root given twice is walked twice by expand_dropped_paths, which makes 3 + 3;
    // get_unprocessed_files adds 3 and the one-level listing 2, so 11 lines.
    EXPECT_EQ(std::ranges::count(log, '\n'), 3 + 3 + 3 + 2);  // each walk's three, the listing's two
}

TEST_F(FolderCommands, ListFolderMediaFilesOneLevel) {
    EXPECT_EQ(sorted(invoke_ok("list_folder_media_files", Json{{"folderPath", root().string()}}.dump())),
              sorted(Paths{at("a.MP4"), at("song.mp3"), at("link-to-a.mp4")}));
    // The trailing slash must not double in the answer: sub/deep/ still gives sub/deep/c.webm.
    EXPECT_EQ(invoke("list_folder_media_files", Json{{"folderPath", at("sub/deep") + "/"}}.dump()),
              "OK " + Json(Paths{at("sub/deep/c.webm")}).dump());
    write_file(root() / "only-below/x/y.mp4");
    // A folder with media only further down gives an empty answer, not an error.
    EXPECT_EQ(invoke("list_folder_media_files", Json{{"folderPath", at("only-below")}}.dump()), "OK []");
    // A file, a missing folder and an empty path all get the one error.
    for (const auto& missing : {at("a.MP4"), at("nowhere"), std::string()})
        EXPECT_EQ(invoke("list_folder_media_files", Json{{"folderPath", missing}}.dump()),
                  "ERR フォルダが見つかりません: " + missing);
    // A path holding a NUL names no folder, and is quoted as given.
    const std::string holding_nul = root().string() + std::string("\0zz", 3);
    // std::string compares by length, so the check covers the NUL and the text after it.
    EXPECT_EQ(invoke("list_folder_media_files", Json{{"folderPath", holding_nul}}.dump()),
              "ERR フォルダが見つかりません: " + holding_nul);
}

TEST_F(FolderCommands, CountUnregisteredPerFolder) {
    add_video("a", at("a.MP4"));
    add_video("b", at("sub/B.mkv"));  // another letter case: a different file
    const Paths folders = {root().string(), at("sub"),     at("sub"),     at("sub/deep"),
                           at("other"),     at("nowhere"), at("song.mp3")};
    // Root holds three media files at its own level; a.MP4 is stored, so 2 remain, link-to-a.mp4
    // among them because its own path has no record. sub is given twice but yields one key. A
    // missing folder or a plain file counts 0 instead of failing.
    EXPECT_EQ(invoke_ok("count_unregistered_per_folder", Json{{"folderPaths", folders}}.dump()),
              (Json{{root().string(), 2},
                    {at("sub"), 1},
                    {at("sub/deep"), 1},
                    {at("other"), 1},
                    {at("nowhere"), 0},
                    {at("song.mp3"), 0}}));
    EXPECT_EQ(invoke("count_unregistered_per_folder", R"({"folderPaths":[]})"), "OK {}");
    add_video("c", at("other/d.flac"));
    EXPECT_EQ(invoke_ok("count_unregistered_per_folder", Json{{"folderPaths", Paths{at("other")}}}.dump()),
              (Json{{at("other"), 0}}));
    // A folder path holding a NUL names no folder, and keeps its text as the key.
    const std::string holding_nul = root().string() + std::string("\0zz", 3);
    // The empty path counts 0 here, where list_folder_media_files answers with an error.
    EXPECT_EQ(invoke_ok("count_unregistered_per_folder", Json{{"folderPaths", Paths{holding_nul, ""}}}.dump()),
              (Json{{holding_nul, 0}, {"", 0}}));
}

TEST_F(FolderCommands, GetUnprocessedFilesWalksWithoutLinksToFolders) {
    add_video("a", at("a.MP4"));
    add_video("c", at("sub/deep/c.webm"));
    // The stored a.MP4 and c.webm drop out, while link-to-a.mp4 stays though it leads to a stored
    // file: the lookup goes by path.
    EXPECT_EQ(sorted(invoke_ok("get_unprocessed_files", Json{{"path", root().string()}}.dump())),
              sorted(Paths{at("song.mp3"), at("sub/b.mkv"), at("other/d.flac"), at("link-to-a.mp4")}));
    // A file given directly is answered as a list of itself, or as an empty list once it is
    // stored.
    EXPECT_EQ(invoke("get_unprocessed_files", Json{{"path", at("song.mp3")}}.dump()),
              "OK " + Json(Paths{at("song.mp3")}).dump());
    EXPECT_EQ(invoke("get_unprocessed_files", Json{{"path", at("a.MP4")}}.dump()), "OK []");
    EXPECT_EQ(invoke("get_unprocessed_files", Json{{"path", at("nowhere")}}.dump()), "OK []");
    EXPECT_EQ(invoke("get_unprocessed_files", Json{{"path", root().string() + std::string("\0zz", 3)}}.dump()),
              "OK []");
}

// count_unregistered_per_folder reports a library it cannot read;
// get_unprocessed_files always answers, a file it cannot look up counting as
// not stored.
TEST_F(FolderCommands, AnUnreadableLibrary) {
    add_video("a", at("a.MP4"));
    // Renaming the column keeps the row but makes a query that names video_url fail.
    sql("ALTER TABLE videos RENAME COLUMN video_url TO moved");
    // Offset 7 is where video_url starts, right after the seven characters of SELECT and its
    // space.
    EXPECT_EQ(invoke("count_unregistered_per_folder", Json{{"folderPaths", Paths{root().string()}}}.dump()),
              "ERR no such column: video_url in SELECT video_url FROM videos at offset 7");
    // a.MP4 is back in the list despite its record, because the lookup fails.
    EXPECT_EQ(sorted(invoke_ok("get_unprocessed_files", Json{{"path", root().string()}}.dump())),
              sorted(Paths{at("a.MP4"), at("song.mp3"), at("sub/b.mkv"), at("sub/deep/c.webm"), at("other/d.flac"),
                           at("link-to-a.mp4")}));
    // The tables linking to videos are dropped before videos itself, so no link outlives the table
    // it points to.
    sql("DROP TABLE playlist_videos; DROP TABLE video_tags; DROP TABLE videos");
    EXPECT_EQ(invoke("get_unprocessed_files", Json{{"path", at("song.mp3")}}.dump()),
              "OK " + Json(Paths{at("song.mp3")}).dump());
}

}  // namespace
}  // namespace rk
