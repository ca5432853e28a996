/*
 * Checks two ways of treating paths as text, with no file touched. PathRemapper is built from the
 * user's rules, the data folder a library came from and the one here, then called on a path to get
 * its rewritten form. path_root reduces a path to the drive, user folder or first folder it
 * belongs to. Both tests run a table of inputs and expected texts that mixes Windows and Unix
 * spellings.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "exchange/import_paths.hpp"

namespace rk {
namespace {

TEST(PathRemapper, PathsAreRewrittenAsPlainText) {
    // Rules apply in order, each to the result of the one before: /m/A.mp4 becomes /m/B.mp4 and
    // then /m/C.mp4. A rule with an empty source is skipped, and a match may end inside a name, so
    // D:\Older turns into E:\Newer.
    const std::vector<PathMapping> rules = {{"D:\\Old", "E:\\New"}, {"A", "B"}, {"B", "C"}, {"", "ignored"}};
    const std::string windows = "C:\\Users\\old\\Roaming\\rk";
    struct Case {
        std::string source;
        std::string path;
        std::string rewritten;
        std::string here = "/here";
    };
    const Case cases[] = {
        {"/src", "D:\\Old\\film.mp4", "E:\\New\\film.mp4"},
        {"/src", "D:\\Older\\x.mp4", "E:\\Newer\\x.mp4"},
        {"/src", "/m/A.mp4", "/m/C.mp4"},
        {"/src", "/src/thumbnails/v.webp", "/here/thumbnails/v.webp"},
        {"/src", "/src/card_thumbnails/c.webp", "/here/card_thumbnails/c.webp"},
        {"/src", "/x/src/y/src", "/x/here/y/here"},
        // What one folder's replacement wrote is not matched again.
        {"/x/lib", "/x/lib/thumbnails/v1.webp", "/x/lib2/thumbnails/v1.webp", "/x/lib2"},
        {"/x/lib", "/x/lib/card_thumbnails/c.webp", "/x/lib2/card_thumbnails/c.webp", "/x/lib2"},
        {"/x/lib", "/x/lib/other", "/x/lib2/other", "/x/lib2"},
        {"/x/lib2", "/x/lib2/thumbnails/v1.webp", "/x/lib/thumbnails/v1.webp", "/x/lib"},
        // A Windows data folder: its images name the files extracted here.
        {windows, windows + "\\thumbnails\\w1.webp", "/here/thumbnails/w1.webp"},
        {windows, windows + "\\card_thumbnails\\sub\\c.webp", "/here/card_thumbnails/sub/c.webp"},
        {windows + "\\", windows + "\\thumbnails\\w1.webp", "/here/thumbnails/w1.webp"},
        {"\\\\nas\\rk", "\\\\nas\\rk\\thumbnails\\w1.webp", "/here/thumbnails/w1.webp"},
        {windows, "D:\\Old\\sub\\film.mp4", "E:\\New\\sub\\film.mp4"},  // media: the user's rules only
        // Not an absolute folder: every "." or every path would change.
        {".", "/m/film.v1.mp4", "/m/film.v1.mp4"},
        {"", "/thumbnails/a", "/thumbnails/a"},
        {"rk\\data", "rk\\data\\thumbnails\\a", "rk\\data\\thumbnails\\a"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathRemapper(rules, c.source, c.here)(c.path), c.rewritten) << c.path;
}

TEST(PathRoot, GroupsPathsByDriveUserOrFirstFolder) {
    // On a drive path slashes come out as backslashes and users as Users, while the drive letter
    // keeps its case. Without a user name after it, C:\Users falls back to the drive; with no
    // parts at all, // is returned with its slashes turned.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Users\\alice\\Videos\\a.mp4", "C:\\Users\\alice"},
        {"C:/Users/alice/b.mp4", "C:\\Users\\alice"},
        {"C:\\users\\alice\\x.mp4", "C:\\Users\\alice"},
        {"c:\\Users\\alice\\x.mp4", "c:\\Users\\alice"},
        {"C:\\Users\\movie.mp4", "C:\\Users\\movie.mp4"},
        {"C:\\Users", "C:"},
        {"D:\\Movies\\a.mp4", "D:"},
        {"\\\\nas\\share\\a.mp4", "nas"},
        {"/home/bob/a.mp4", "/home/bob"},
        {"/HOME/bob/a.mp4", "/HOME/bob"},
        {"/Users/bob/a.mp4", "/Users/bob"},
        {"/users", "users"},
        {"/media/disk/a.mp4", "media"},
        {"movie.mp4", "movie.mp4"},
        {"", ""},
        {"//", "\\\\"},
    };
    for (const auto& [path, root] : cases) EXPECT_EQ(path_root(path), root) << path;
}

}  // namespace
}  // namespace rk
