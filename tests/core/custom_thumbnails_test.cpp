/*
 * Drives the commands that save a video's thumbnail and clear it, and compares the answer, the
 * file and the video's record after each. A video has a single thumbnail file named after its id,
 * so a save replaces that file, where a card image gets a new name each time. Because the id
 * becomes part of a path, it is checked before any file is touched. A save that fails must leave
 * the old image and the record unchanged.
 */
#include <gtest/gtest.h>

#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class CustomThumbnails : public test::LibraryTest {
protected:
    // The default for is_custom is a JSON null, which is sent as null. Only a discarded value
    // leaves the key out, so the two cases can be told apart.
    std::string save(const std::string& id, const std::string& base64, const Json& is_custom = Json()) {
        Json args{{"videoId", id}, {"base64Data", base64}};
        if (!is_custom.is_discarded()) args["isCustom"] = is_custom;
        return invoke("save_frame_as_thumbnail", args.dump());
    }
    // In SQL, joining with || gives null if either side is null. The "|0" expected after a clear
    // therefore means that the path is an empty text and not null.
    std::string record(const std::string& id) {
        return column("SELECT thumbnail_url || '|' || custom_thumbnail FROM videos WHERE id = '" + id + "'");
    }
    std::string thumbnail_of(const std::string& id) { return (thumbnails() / (id + ".webp")).string(); }
};

TEST_F(CustomThumbnails, SaveReplacesTheFileInPlaceWithTheMarkGiven) {
    add_video("v", "/m/v.mp4");
    const std::string file = thumbnail_of("v");
    const std::string answer = "OK " + Json(file).dump();
    struct Case {
        Json is_custom;  // discarded: the key is left out
        std::string base64, content, mark;
    };
    // The cases run in order on one video, so each must overwrite what the one before left. The
    // null after true shows that a mark not given is set back to 0 and does not keep its earlier
    // value.
    const Case cases[] = {
        {Json(Json::value_t::discarded), "UklGRi1vbmU=", "RIFF-one", "0"},
        {true, "UklGRi10d28=", "RIFF-two", "1"},
        {nullptr, "UklGRi1vbmU=", "RIFF-one", "0"},
        {true, "", "", "1"},  // an empty image is still written and recorded
        {false, "UklGRi10d28=", "RIFF-two", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(save("v", c.base64, c.is_custom), answer) << c.is_custom;
        EXPECT_EQ(read_file(file), c.content);
        EXPECT_EQ(record("v"), file + "|" + c.mark);
        EXPECT_EQ(names_in(thumbnails()), "v.webp");
    }
    // A text is not converted to a boolean; the call is refused and the answer names the argument.
    EXPECT_EQ(save("v", "UklGRi1vbmU=", "yes"),
              "ERR invalid args `isCustom` for command `save_frame_as_thumbnail`: invalid type: string \"yes\", "
              "expected a boolean");
}

TEST_F(CustomThumbnails, AFailedSaveKeepsTheOldImageAndRecord) {
    const std::string file = thumbnail_of("v");
    add_video("v", "/m/v.mp4", file);
    write_file(file, "old image");
    struct Case {
        std::string base64, answer;
    };
    // The last text has its line break after twelve symbols, hence offset 12.
    const Case cases[] = {
        {"data:image/webp;base64,UklGRi1vbmU=", "ERR Base64 decode error: Invalid symbol 58, offset 4."},
        {"UklGRi1vbmU", "ERR Base64 decode error: Invalid padding"},
        {"UklGRi1vbmU=\n", "ERR Base64 decode error: Invalid symbol 10, offset 12."},
    };
    // These saves ask for the custom mark, so the 0 still found in the record below shows that it
    // was not touched.
    for (const auto& c : cases) EXPECT_EQ(save("v", c.base64, true), c.answer) << c.base64;
    {
        const test::FileSizeLimit limit(4);  // the image is 8 bytes: the write fails part-way
        EXPECT_EQ(save("v", "UklGRi1vbmU=", true), "ERR Write error: File too large (os error 27)");
    }
    // Writing straight into the file would have cut the old image short at the limit. Its full
    // text shows that a new image takes the old one's place only once it is completely written.
    EXPECT_EQ(read_file(file), "old image");
    EXPECT_EQ(record("v"), file + "|0");
    EXPECT_EQ(names_in(thumbnails()), "v.webp") << "no part-written file stays";
}

TEST_F(CustomThumbnails, IdsThatAreNoPlainFileNameAreRefusedBeforeAnyFileWork) {
    // The id "../victim" with the extension added would lead from the thumbnails folder to this
    // file.
    const fs::path victim = data() / "victim.webp";
    write_file(victim, "keep");
    // The id "." would give exactly this name, so a save let through would overwrite the file and
    // a clear would delete it.
    write_file(thumbnails() / "..webp", "keep");
    const std::string data_names = names_in(data());
    // The length 15 keeps the bytes after the zero byte. Without it the string would end at "v",
    // which is a valid id.
    const std::string ids[] = {"",    ".",           "..",   "...", "../victim",
                               "a/b", "/etc/passwd", "a\\b", "c:d", std::string("v\0/../../victim", 15)};
    for (const auto& id : ids) {
        // Saving and clearing must both refuse the id, as either could reach a file outside the
        // folder.
        for (const auto& answer :
             {save(id, "UklGRi1vbmU="), invoke("clear_custom_thumbnail", Json{{"videoId", id}}.dump())})
            EXPECT_EQ(answer, "ERR Invalid video id: it cannot name a thumbnail file") << id;
    }
    EXPECT_EQ(read_file(victim), "keep");
    EXPECT_EQ(names_in(thumbnails()), "..webp");
    EXPECT_EQ(names_in(data()), data_names);
}

TEST_F(CustomThumbnails, ALinkInThePlaceOfTheFileIsReplacedNotFollowed) {
    const fs::path victim = media() / "victim.webp";
    write_file(victim, "keep");
    add_video("v", "/m/v.mp4");
    // Following the link would overwrite the victim. The save has to put a regular file in the
    // link's place.
    fs::create_symlink(victim, thumbnail_of("v"));
    EXPECT_EQ(save("v", "UklGRi1vbmU="), "OK " + Json(thumbnail_of("v")).dump());
    EXPECT_FALSE(fs::is_symlink(thumbnail_of("v")));
    EXPECT_EQ(read_file(thumbnail_of("v")), "RIFF-one");
    fs::remove(thumbnail_of("v"));
    // The save turned the link into a file, so it is made again to show that a clear removes the
    // link and not its target.
    fs::create_symlink(victim, thumbnail_of("v"));
    EXPECT_EQ(invoke("clear_custom_thumbnail", R"({"videoId":"v"})"), "OK null");
    EXPECT_FALSE(fs::is_symlink(thumbnail_of("v")));
    EXPECT_EQ(read_file(victim), "keep");
}

TEST_F(CustomThumbnails, ClearRemovesTheFileAndEmptiesTheRecord) {
    add_video("v", "/m/v.mp4");
    save("v", "UklGRi1vbmU=", true);
    EXPECT_EQ(invoke("clear_custom_thumbnail", R"({"videoId":"v"})"), "OK null");
    EXPECT_EQ(record("v"), "|0");
    EXPECT_FALSE(fs::exists(thumbnail_of("v")));
    // A second clear, or one for an unknown id, succeeds as well, so a caller need not check
    // first.
    EXPECT_EQ(invoke("clear_custom_thumbnail", R"({"videoId":"v"})"), "OK null") << "already gone";
    EXPECT_EQ(invoke("clear_custom_thumbnail", R"({"videoId":"nobody"})"), "OK null");
}

TEST_F(CustomThumbnails, ThumbnailsFolderIsMadeWhenMissing) {
    fs::remove_all(thumbnails());
    EXPECT_EQ(save("nobody", "UklGRi1vbmU="), "OK " + Json(thumbnail_of("nobody")).dump());  // no record needed
    EXPECT_EQ(read_file(thumbnail_of("nobody")), "RIFF-one");
    fs::remove_all(thumbnails());
    // A plain file in the folder's place makes the save fail, and that file must keep its content.
    write_file(thumbnails(), "not a folder");
    EXPECT_EQ(save("nobody", "UklGRi1vbmU="), "ERR Write error: Not a directory (os error 20)");
    EXPECT_EQ(read_file(thumbnails()), "not a folder");
}

}  // namespace
}  // namespace rk
