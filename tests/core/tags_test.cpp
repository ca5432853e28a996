/*
 * Tests the commands that create, rename, link and delete tags and whole categories. Each test
 * prepares rows with the fixture's helpers, runs commands through `invoke`, and checks the answer
 * as well as the tables, since a command may answer OK without having changed a row. The deletion
 * tests also look at the card image files on disk, which have to stay in step with the database.
 */
#include <gtest/gtest.h>

#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class Tags : public test::LibraryTest {};

// Creating neither trims nor looks for duplicates: the same name and category twice give two tags
// with different ids. An `id` sent by the caller is ignored in favour of a new one of 36
// characters. The list follows the order of creation, so `b` comes before `a`.
TEST_F(Tags, CreateStoresTextsUnchangedInInsertionOrder) {
    EXPECT_EQ(invoke("get_tags"), "OK []");
    const Json b = invoke_ok("create_tag", R"({"name":" B ","category":"","id":"ignored"})");
    const Json a = invoke_ok("create_tag", R"({"name":"A","category":"c"})");
    const Json again = invoke_ok("create_tag", R"({"name":"A","category":"c"})");
    EXPECT_EQ(b["name"], " B ");
    EXPECT_EQ(b["category"], "");
    EXPECT_TRUE(b["representativeThumbnail"].is_null());
    EXPECT_EQ(b["id"].get<std::string>().size(), 36u);
    EXPECT_NE(a["id"], again["id"]);
    EXPECT_EQ(invoke_ok("get_tags"), Json::array({b, a, again}));
}

TEST_F(Tags, RenamesTrimNamesAndRefuseEmptyOnes) {
    add_tag("t", "cat");
    add_tag("u", " spaced");
    struct Case {
        const char* command;
        std::string args;
        std::string answer;
        std::string tags;  // "name/category" of t then u after the command
    };
    // The cases build on each other. The escapes inside the raw strings are decoded as JSON, so
    // the new names do contain tabs and no-break spaces. For categories, the new name is trimmed
    // and then compared with the old one as given: `cat` to ` cat ` is no change and answers 0,
    // whereas ` spaced` to ` spaced` becomes `spaced` and answers 1.
    const Case cases[] = {
        {"rename_tag", R"({"tagId":"t","newName":" \t\n　"})", "ERR タグ名は空にできません", "t/cat,u/ spaced"},
        {"rename_tag", R"({"tagId":"t","newName":"　word\u00a0"})", "OK null", "word/cat,u/ spaced"},
        {"rename_tag", R"({"tagId":"t","newName":"word"})", "OK null", "word/cat,u/ spaced"},
        {"rename_tag", R"({"tagId":"none","newName":"x"})", "OK null", "word/cat,u/ spaced"},
        {"rename_tag", R"({})",
         "ERR invalid args `tagId` for command `rename_tag`: command rename_tag missing required key tagId",
         "word/cat,u/ spaced"},
        {"rename_category", R"({"oldCategory":"cat","newCategory":"　"})", "ERR カテゴリ名は空にできません",
         "word/cat,u/ spaced"},
        {"rename_category", R"({"oldCategory":"cat","newCategory":" cat "})", "OK 0", "word/cat,u/ spaced"},
        {"rename_category", R"({"oldCategory":" spaced","newCategory":" spaced"})", "OK 1", "word/cat,u/spaced"},
        {"rename_category", R"({"oldCategory":"spaced","newCategory":"cat"})", "OK 1", "word/cat,u/cat"},  // merged
        {"rename_category", R"({"oldCategory":"nobody","newCategory":"x"})", "OK 0", "word/cat,u/cat"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invoke(c.command, c.args), c.answer) << c.command << c.args;
        EXPECT_EQ(column("SELECT name || '/' || category FROM tags ORDER BY id"), c.tags) << c.command << c.args;
    }
}

TEST_F(Tags, LinksAddAndRemove) {
    add_video("v", "/m/v.mp4");
    add_video("w", "/m/w.mp4");
    add_tag("t", "c");
    struct Case {
        const char* command;
        const char* args;
        const char* answer;
        const char* links;
    };
    // The link table carries over from case to case. Adding a link that exists, or removing one
    // that does not, is no error and changes nothing. An empty list succeeds even for an unknown
    // tag, because there is no row to refuse. In a bulk call one unknown video undoes the links
    // made for the others.
    const Case cases[] = {
        {"add_tag_to_video", R"({"videoId":"v","tagId":"t"})", "OK null", "v"},
        {"add_tag_to_video", R"({"videoId":"v","tagId":"t"})", "OK null", "v"},
        {"add_tag_to_video", R"({"videoId":"none","tagId":"t"})", "ERR FOREIGN KEY constraint failed", "v"},
        {"add_tag_to_video", R"({"videoId":"v","tagId":"none"})", "ERR FOREIGN KEY constraint failed", "v"},
        {"remove_tag_from_video", R"({"videoId":"w","tagId":"t"})", "OK null", "v"},
        {"remove_tag_from_video", R"({"videoId":"v","tagId":"t"})", "OK null", ""},
        {"bulk_add_tag_to_videos", R"({"tagId":"t","videoIds":[]})", "OK null", ""},
        {"bulk_add_tag_to_videos", R"({"tagId":"none","videoIds":[]})", "OK null", ""},
        {"bulk_add_tag_to_videos", R"({"tagId":"t","videoIds":["v","w","none"]})", "ERR FOREIGN KEY constraint failed",
         ""},  // rolled back whole
        {"bulk_add_tag_to_videos", R"({"tagId":"none","videoIds":["v"]})", "ERR FOREIGN KEY constraint failed", ""},
        {"bulk_add_tag_to_videos", R"({"tagId":"t","videoIds":["v","v"]})", "OK null", "v"},
        {"bulk_add_tag_to_videos", R"({"tagId":"t","videoIds":["v","w"]})", "OK null", "v,w"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invoke(c.command, c.args), c.answer) << c.command << c.args;
        EXPECT_EQ(column("SELECT video_id FROM video_tags ORDER BY video_id"), c.links) << c.command << c.args;
    }
}

// A card image is deleted with its tag if it lies in the cards folder. The image of `outside` is
// in the media folder, so it stays although its tag goes. Deleting an unknown id answers OK as
// well.
TEST_F(Tags, DeletingATagRemovesItsLinksAndCardImage) {
    add_video("v", "/m/v.mp4");
    add_tag("plain", "c");
    add_tag("carded", "c", (cards() / "carded.webp").string());
    add_tag("outside", "c", (media() / "keep.webp").string());
    write_file(cards() / "carded.webp");
    write_file(media() / "keep.webp");
    link_tag("v", "plain");
    link_tag("v", "carded");
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "carded,outside"},
        {"carded", "outside"},
        {"outside", ""},
        {"none", ""},
    };
    for (const auto& [id, left] : cases) {
        EXPECT_EQ(invoke("delete_tag", Json{{"tagId", id}}.dump()), "OK null") << id;
        EXPECT_EQ(column("SELECT id FROM tags ORDER BY id"), left) << id;
    }
    EXPECT_EQ(count_rows("video_tags"), 0);
    EXPECT_FALSE(fs::exists(cards() / "carded.webp"));
    EXPECT_TRUE(fs::exists(media() / "keep.webp"));
}

TEST_F(Tags, DeletingACategoryRemovesItsTagsLinksAndCards) {
    add_video("v", "/m/v.mp4");
    add_tag("a", "gone", (cards() / "a.webp").string());
    add_tag("b", "gone", (cards() / "b.webp").string());
    // This path begins with the cards folder but climbs out of it to `media/c.webp`. Comparing the
    // beginning of the text would take the file for a card and delete it, so the path has to be
    // resolved first.
    add_tag("c", "gone", (cards() / "../../" / outside.path().filename() / "media/c.webp").string());
    add_tag("kept", "Gone");  // categories compare by exact text
    for (const char* name : {"a.webp", "b.webp"}) write_file(cards() / name);
    write_file(media() / "c.webp");
    for (const char* tag : {"a", "b", "c", "kept"}) link_tag("v", tag);
    EXPECT_EQ(invoke("delete_category", R"({"category":"gone"})"), "OK 3");
    EXPECT_EQ(invoke("delete_category", R"({"category":"nobody"})"), "OK 0");
    EXPECT_EQ(column("SELECT id FROM tags"), "kept");
    EXPECT_EQ(column("SELECT tag_id FROM video_tags"), "kept");
    EXPECT_FALSE(fs::exists(cards() / "a.webp"));
    EXPECT_FALSE(fs::exists(cards() / "b.webp"));
    EXPECT_TRUE(fs::exists(media() / "c.webp"));
}

TEST_F(Tags, AFailedDeletionKeepsTagLinksAndCard) {
    add_video("v", "/m/v.mp4");
    add_tag("t", "c", (cards() / "t.webp").string());
    write_file(cards() / "t.webp");
    link_tag("v", "t");
    // Something the command does not know of still refers to the tag.
    sql("CREATE TABLE notes (tag_id TEXT REFERENCES tags(id))");
    // The new table's reference names no delete action, so SQLite refuses to remove a tag while
    // this row points to it.
    sql("INSERT INTO notes VALUES ('t')");
    // Both commands must fail as a whole. The tag's links have to come back, and the image may be
    // removed from disk just after the database has accepted the deletion, because a rollback
    // cannot restore a file.
    EXPECT_EQ(invoke("delete_tag", R"({"tagId":"t"})"), "ERR FOREIGN KEY constraint failed");
    EXPECT_EQ(invoke("delete_category", R"({"category":"c"})"), "ERR FOREIGN KEY constraint failed");
    EXPECT_EQ(count_rows("tags"), 1);
    EXPECT_EQ(count_rows("video_tags"), 1);  // rolled back
    EXPECT_TRUE(fs::exists(cards() / "t.webp"));
    EXPECT_EQ(invoke("get_tags"), R"(OK [{"id":"t","name":"t","category":"c","representativeThumbnail":")" +
                                      (cards() / "t.webp").string() + R"("}])");
}

}  // namespace
}  // namespace rk
