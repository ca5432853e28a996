/*
 * Tests two commands that rewrite stored paths after media has moved: `relink_video` for one video
 * and `relink_folder` for a folder. Each test sets up rows, sends a command as JSON through
 * `invoke`, and compares both the answer and the rows read back with SQL. The fixture supplies a
 * scripted ffprobe, so the duration and resolution it reports can be set per case. In the folder
 * table a case starts from the state the one before it left, so the order of cases matters there.
 */
#include <gtest/gtest.h>

#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class Relinking : public test::LibraryTest {
protected:
    // A stand-in ffprobe beside `ffmpeg()`: prints the contents of the files
    // "duration" and "resolution" beside it, or fails when "fail" is there.
    void SetUp() override {
        LibraryTest::SetUp();
        write_file(tools() / "ffprobe", R"(#!/bin/sh
dir=$(dirname "$0")
[ -e "$dir/fail" ] && { echo "probe failed" >&2; exit 1; }
case "$*" in
  *format=duration*) cat "$dir/duration" ;;
  *stream=width,height*) cat "$dir/resolution" ;;
esac
)");
        fs::permissions(tools() / "ffprobe", fs::perms::owner_all);
    }
    fs::path tools() const { return outside.path() / "tools"; }
    std::string ffmpeg() const { return (tools() / "ffmpeg").string(); }
    // Rewrites both files, so no value of an earlier case survives. An empty argument leaves a
    // lone newline as the probe's whole output.
    void probe_gives(const std::string& duration, const std::string& resolution) {
        write_file(tools() / "duration", duration + "\n");
        write_file(tools() / "resolution", resolution + "\n");
    }

    std::string relink_video(const std::string& id, const std::string& path, bool with_ffmpeg) {
        Json args{{"videoId", id}, {"newPath", path}};
        if (with_ffmpeg) args["ffmpegPath"] = ffmpeg();
        return invoke("relink_video", args.dump());
    }
    std::string video_row(const std::string& id) {
        // In SQL, joining with NULL gives NULL, so a missing size or resolution is replaced first.
        // A row with neither reads `/old/v.mp4|NULL|`.
        return column(
            "SELECT video_url || '|' || COALESCE(file_size, 'NULL') || '|' || COALESCE(resolution, '') FROM videos "
            "WHERE id = '" +
            id + "'");
    }
    std::string relink_folder(const std::string& from, const std::string& to) {
        return invoke("relink_folder", Json{{"oldPath", from}, {"newPath", to}}.dump());
    }
    std::string media_paths() { return column("SELECT video_url FROM videos ORDER BY id"); }
    std::string thumbnail_paths() { return column("SELECT thumbnail_url FROM videos ORDER BY id"); }
    std::string folder_cards() { return column("SELECT folder_path FROM folder_thumbnails ORDER BY folder_path"); }
};

TEST_F(Relinking, VideoChecksSizeAndDurationBeforeItMoves) {
    const std::string moved = (media() / "moved.mp4").string();
    write_file(moved, "twelve bytes");
    add_video("v", "/old/v.mp4");
    struct Case {
        std::string size, duration;  // stored, as SQL
        bool with_ffmpeg;
        std::string probed_duration, probed_resolution, answer;
        bool relinked;
        std::string resolution;  // after the call
    };
    // The file holds 12 bytes, so a stored size of 10 is refused, while NULL and 0 count as not
    // known. With 60 seconds stored, 61.9 and 59 pass but 62.0 and 58 do not: the difference has
    // to stay under two seconds. A probed N/A or 0.5 does not cause a refusal, although 0.5 is far
    // from 60.
    const Case cases[] = {
        {"10", "60", false, "", "", "ERR size mismatch: expected 10 bytes, got 12 bytes", false, "640x360"},
        {"NULL", "0", true, "999", "", "OK null", true, "640x360"},  // never measured: nothing to compare
        {"NULL", "60", false, "", "", "OK null", true, "640x360"},
        {"0", "0", true, "999", "1920x1080", "OK null", true, "1920x1080"},
        {"12", "60", false, "", "", "OK null", true, "640x360"},
        {"12", "60", true, "61.9", "1920x1080", "OK null", true, "1920x1080"},
        {"12", "60", true, "59", "", "OK null", true, "640x360"},
        {"12", "60", true, "62.0", "1920x1080", "ERR duration mismatch: expected 60 sec, got 62 sec", false, "640x360"},
        {"12", "60", true, "58", "", "ERR duration mismatch: expected 60 sec, got 58 sec", false, "640x360"},
        {"12", "60", true, "N/A", "1280x720", "OK null", true, "1280x720"},
        {"12", "60", true, "0.5", "", "OK null", true, "640x360"},
        {"'abc'", "60", false, "", "", "ERR Invalid column type Text at index: 0, name: file_size", false, "640x360"},
    };
    for (const auto& c : cases) {
        // Puts the row back first, since an accepted case has changed it.
        sql("UPDATE videos SET video_url = '/old/v.mp4', resolution = '640x360', file_size = " + c.size +
            ", duration = " + c.duration + " WHERE id = 'v'");
        probe_gives(c.probed_duration, c.probed_resolution);
        EXPECT_EQ(relink_video("v", moved, c.with_ffmpeg), c.answer) << c.size << "/" << c.duration;
        const std::string size = c.size == "'abc'" ? "abc" : c.size;
        // An accepted call also stores the measured size, so 12 replaces NULL or 0. A refused one
        // leaves path, size and resolution as they were.
        EXPECT_EQ(video_row("v"), c.relinked ? moved + "|12|" + c.resolution : "/old/v.mp4|" + size + "|640x360")
            << c.size << "/" << c.duration << "/" << c.probed_duration;
    }
    // A failing probe skips the duration check and keeps the resolution.
    sql("UPDATE videos SET video_url = '/old/v.mp4', file_size = 12, duration = 60 WHERE id = 'v'");
    // The script tests for this file first, so from here on a probe exits with 1 and prints no
    // value.
    write_file(tools() / "fail");
    EXPECT_EQ(relink_video("v", moved, true), "OK null");
    EXPECT_EQ(video_row("v"), moved + "|12|640x360");
}

TEST_F(Relinking, VideoNeedsARegularFileAndAFreePath) {
    const std::string moved = (media() / "moved.mp4").string();
    write_file(moved, "x");
    add_video("v", "/old/v.mp4");
    add_video("w", (media() / "taken.mp4").string());
    write_file(media() / "taken.mp4", "x");
    struct Case {
        std::string id, path, answer;
    };
    // The file is checked before the id: `nobody` with a missing file gets the file's error, not
    // the row's. The path with a NUL byte needs the explicit length 6, because a plain literal
    // would end at the NUL. Cut there, the path would name the existing `moved` and be accepted.
    const Case cases[] = {
        {"v", (media() / "missing.mp4").string(), "ERR File does not exist at the specified path"},
        {"nobody", (media() / "missing.mp4").string(), "ERR File does not exist at the specified path"},
        {"v", media().string(), "ERR File does not exist at the specified path"},  // a folder
        {"v", moved + std::string("\0.evil", 6), "ERR File does not exist at the specified path"},
        {"nobody", moved, "ERR Query returned no rows"},
        {"v", (media() / "taken.mp4").string(), "ERR UNIQUE constraint failed: videos.video_url"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relink_video(c.id, c.path, false), c.answer) << c.id << " " << c.path;
        EXPECT_EQ(video_row("v"), "/old/v.mp4|NULL|");
    }
    EXPECT_EQ(relink_video("w", (media() / "taken.mp4").string(), false), "OK null") << "its own path";
}

// A path matches when it begins with the old folder plus a separator, and just that leading part
// is replaced: `/data/bk/data/x.mp4` becomes `/new/bk/data/x.mp4`. The answer counts media paths.
// Videos a, b and d make 3, while h, whose thumbnail alone moves, is not counted.
TEST_F(Relinking, FolderMovesOnlyPathsThatBeginWithIt) {
    add_video("a", "/data/a.mp4", "/data/thumbs/a.webp");
    add_video("b", "/data/sub/b.mp4");
    add_video("c", "/data2/c.mp4", "/data2/c.webp");
    add_video("d", "/data/bk/data/x.mp4");
    add_video("e", "/DATA/e.mp4");
    add_video("f", "/m/aXb/y.mp4");
    add_video("g", "/m/a%b/z.mp4");
    add_video("h", "/elsewhere/h.mp4", "/data/thumbs/h.webp");
    add_folder_card("/data", "/cards/data.webp");
    add_folder_card("/data/sub", "/cards/sub.webp");
    struct Case {
        std::string from, to, answer, media, thumbnails;
    };
    // Empty lists mean that the previous expectations still hold. An empty folder name plus the
    // separator would match these paths, yet the answer must be 0; the same goes for `/new` to
    // itself, though three videos lie under it. The Japanese names catch mixed length units:
    // `/日本/` is 4 characters but 8 bytes, and dropping 8 characters from `/日本/サブ/b.mp4` would
    // leave `.mp4`.
    const Case cases[] = {
        {"/data", "/new", "OK 3",
         "/new/a.mp4,/new/sub/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a%b/z.mp4,/elsewhere/"
         "h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
        {"/m/a_b", "/z", "OK 0",  // no wildcards, no case folding
         "/new/a.mp4,/new/sub/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a%b/z.mp4,/elsewhere/"
         "h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
        {"/m/a", "/z", "OK 0", "", ""},
        {"/new/", "/z", "OK 0", "", ""},  // the separator is added even after one
        {"/", "/z", "OK 0", "", ""},
        {"", "/z", "OK 0", "", ""},
        {"/new", "/new", "OK 0", "", ""},
        {"/m/a%b", "/m/a b", "OK 1",
         "/new/a.mp4,/new/sub/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a "
         "b/z.mp4,/elsewhere/h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
        {"/new/sub", "/日本/サブ", "OK 1",
         "/new/a.mp4,/日本/サブ/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a "
         "b/z.mp4,/elsewhere/h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
        {"/日本", "/x", "OK 1",
         "/new/a.mp4,/x/サブ/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a "
         "b/z.mp4,/elsewhere/h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
    };
    std::string media, thumbnails;
    for (const auto& c : cases) {
        if (!c.media.empty()) media = c.media, thumbnails = c.thumbnails;
        EXPECT_EQ(relink_folder(c.from, c.to), c.answer) << c.from;
        EXPECT_EQ(media_paths(), media) << c.from;
        EXPECT_EQ(thumbnail_paths(), thumbnails) << c.from;
    }
    // Only the folder's own card entry moves, not those of its subfolders.
    EXPECT_EQ(folder_cards(), "/data/sub,/new");
}

// Video a could move, but b would land on the path that c holds. That one conflict takes back the
// whole call, including a's thumbnail and the folder card.
TEST_F(Relinking, FolderCollisionUndoesEverything) {
    add_video("a", "/old/a.mp4", "/old/a.webp");
    add_video("b", "/old/b.mp4");
    add_video("c", "/new/b.mp4");
    add_folder_card("/old", "/cards/old.webp");
    EXPECT_EQ(relink_folder("/old", "/new"), "ERR UNIQUE constraint failed: videos.video_url");
    EXPECT_EQ(media_paths(), "/old/a.mp4,/old/b.mp4,/new/b.mp4");
    EXPECT_EQ(thumbnail_paths(), "/old/a.webp,,");
    EXPECT_EQ(folder_cards(), "/old");
}

// `/new` already has a card, so the card of `/old` cannot take that name. Unlike a taken media
// path, this does not fail the call: both cards stay and the video moves.
TEST_F(Relinking, FolderCardThatCannotMoveDoesNotHoldTheMediaBack) {
    add_video("a", "/old/a.mp4");
    add_folder_card("/old", "/cards/old.webp");
    add_folder_card("/new", "/cards/new.webp");
    EXPECT_EQ(relink_folder("/old", "/new"), "OK 1");
    EXPECT_EQ(media_paths(), "/new/a.mp4");
    EXPECT_EQ(folder_cards(), "/new,/old");
}

}  // namespace
}  // namespace rk
