#include <gtest/gtest.h>

#include "library_test_support.hpp"

namespace rk {
namespace {

class Relinking : public test::LibraryTest {
protected:
    std::string relink_folder(const std::string& from, const std::string& to) {
        return invoke("relink_folder", Json{{"oldPath", from}, {"newPath", to}}.dump());
    }
    std::string media_paths() { return column("SELECT video_url FROM videos ORDER BY id"); }
    std::string thumbnail_paths() { return column("SELECT thumbnail_url FROM videos ORDER BY id"); }
    std::string folder_cards() { return column("SELECT folder_path FROM folder_thumbnails ORDER BY folder_path"); }
};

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
    const Case cases[] = {
        {"/data", "/new", "OK 3",
         "/new/a.mp4,/new/sub/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a%b/z.mp4,/elsewhere/h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
        {"/m/a_b", "/z", "OK 0",  // no wildcards, no case folding
         "/new/a.mp4,/new/sub/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a%b/z.mp4,/elsewhere/h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
        {"/m/a", "/z", "OK 0", "", ""},
        {"/new/", "/z", "OK 0", "", ""},  // the separator is added even after one
        {"/", "/z", "OK 0", "", ""},
        {"/new", "/new", "OK 0", "", ""},
        {"/m/a%b", "/m/a b", "OK 1",
         "/new/a.mp4,/new/sub/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a b/z.mp4,/elsewhere/h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
        {"/new/sub", "/日本/サブ", "OK 1",
         "/new/a.mp4,/日本/サブ/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a b/z.mp4,/elsewhere/h.mp4",
         "/new/thumbs/a.webp,,/data2/c.webp,,,,,/new/thumbs/h.webp"},
        {"/日本", "/x", "OK 1",
         "/new/a.mp4,/x/サブ/b.mp4,/data2/c.mp4,/new/bk/data/x.mp4,/DATA/e.mp4,/m/aXb/y.mp4,/m/a b/z.mp4,/elsewhere/h.mp4",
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
