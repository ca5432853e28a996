/*
 * Sends playlist commands through `invoke` and compares both the answer and the rows left in the
 * database. Each test starts with the four videos and one empty playlist that `SetUp` puts in
 * place; direct SQL also serves to read rows back and to force a failure. The answers are compared
 * as text, `OK` with JSON or `ERR` with the message, or as parsed JSON.
 */
#include <gtest/gtest.h>

#include "library_test_support.hpp"

namespace rk {
namespace {

class Playlists : public test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        for (const char* id : {"a", "b", "c", "d"}) add_video(id, std::string("/m/") + id + ".mp4");
        sql("UPDATE videos SET media_type = 'audio' WHERE id = 'd'");
        add_playlist("p");
    }
    // Gives a `video:position` pair for each entry, sorted by video and not by position, so a
    // reorder shows as changed numbers: `a:2,c:1,d:0` means the order d, c, a.
    std::string entries() {
        return column("SELECT video_id || ':' || position FROM playlist_videos ORDER BY video_id");
    }
};

TEST_F(Playlists, CreateRenameListAndDelete) {
    const Json made = invoke_ok("create_playlist", R"({"name":""})");
    EXPECT_EQ(made["name"], "");
    EXPECT_EQ(made["id"].get<std::string>().size(), 36u);
    EXPECT_TRUE(made["createdAt"].get<std::string>().ends_with("+00:00"));
    const Json later = invoke_ok("create_playlist", R"({"name":" x "})");
    // The newest playlist comes first, and `create_playlist` stores the name as given, blanks
    // included.
    EXPECT_EQ(invoke_ok("get_playlists"),
              Json::array({later, made, {{"id", "p"}, {"name", "p"}, {"createdAt", "2024-01-01T00:00:00+00:00"}}}));

    // Renaming trims first and then refuses an empty result, full-width spaces included; a missing
    // playlist is no error.
    const std::pair<const char*, const char*> renames[] = {
        {R"({"playlistId":"p","newName":"   "})", "ERR プレイリスト名は空にできません"},
        {R"({"playlistId":"p","newName":"　　"})", "ERR プレイリスト名は空にできません"},
        {R"({"playlistId":"p","newName":"  名前\u3000"})", "OK null"},
        {R"({"playlistId":"none","newName":"y"})", "OK null"},
    };
    for (const auto& [args, answer] : renames) EXPECT_EQ(invoke("rename_playlist", args), answer) << args;
    EXPECT_EQ(column("SELECT name FROM playlists WHERE id = 'p'"), "名前");

    add_entry("p", "a", 0);
    EXPECT_EQ(invoke("delete_playlist", R"({"playlistId":"p"})"), "OK null");
    EXPECT_EQ(invoke("delete_playlist", R"({"playlistId":"none"})"), "OK null");
    // The entry goes with its playlist, but the video it named stays.
    EXPECT_EQ(count_rows("playlist_videos"), 0);
    EXPECT_EQ(column("SELECT id FROM playlists WHERE id = 'p'"), "");
    EXPECT_EQ(count_rows("videos"), 4);
    EXPECT_EQ(invoke("get_video_playlists", R"({"videoId":"a"})"), "OK []");
}

TEST_F(Playlists, EntriesAppendRemoveAndReorder) {
    struct Case {
        const char* command;
        const char* args;
        const char* answer;
        const char* entries;
    };
    // A new entry goes one past the highest position and does not fill a gap: with a:0,c:2 left, d
    // gets 3. Adding a video twice changes nothing. Reorder gives each listed video its index and
    // passes over unknown ids, so `none,c,c` sets c to 1 and then 2, while the unlisted a and d
    // keep their places, even though both are at 0.
    const Case cases[] = {
        {"add_video_to_playlist", R"({"playlistId":"p","videoId":"a"})", "OK null", "a:0"},
        {"add_video_to_playlist", R"({"playlistId":"p","videoId":"b"})", "OK null", "a:0,b:1"},
        {"add_video_to_playlist", R"({"playlistId":"p","videoId":"c"})", "OK null", "a:0,b:1,c:2"},
        {"add_video_to_playlist", R"({"playlistId":"p","videoId":"a"})", "OK null", "a:0,b:1,c:2"},
        {"add_video_to_playlist", R"({"playlistId":"p","videoId":"none"})", "ERR FOREIGN KEY constraint failed",
         "a:0,b:1,c:2"},
        {"add_video_to_playlist", R"({"playlistId":"none","videoId":"a"})", "ERR FOREIGN KEY constraint failed",
         "a:0,b:1,c:2"},
        {"remove_video_from_playlist", R"({"playlistId":"p","videoId":"b"})", "OK null", "a:0,c:2"},
        {"remove_video_from_playlist", R"({"playlistId":"p","videoId":"b"})", "OK null", "a:0,c:2"},
        {"add_video_to_playlist", R"({"playlistId":"p","videoId":"d"})", "OK null", "a:0,c:2,d:3"},
        {"reorder_playlist_videos", R"({"playlistId":"p","videoIds":["d","c","a"]})", "OK null", "a:2,c:1,d:0"},
        {"reorder_playlist_videos", R"({"playlistId":"p","videoIds":["a"]})", "OK null", "a:0,c:1,d:0"},
        {"reorder_playlist_videos", R"({"playlistId":"p","videoIds":["none","c","c"]})", "OK null", "a:0,c:2,d:0"},
        {"reorder_playlist_videos", R"({"playlistId":"p","videoIds":[]})", "OK null", "a:0,c:2,d:0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(invoke(c.command, c.args), c.answer) << c.command << c.args;
        EXPECT_EQ(entries(), c.entries) << c.command << c.args;
    }
    // Distinct positions are set first, because the table leaves a and d both at 0.
    invoke_ok("reorder_playlist_videos", R"({"playlistId":"p","videoIds":["c","d","a"]})");
    EXPECT_EQ(invoke("get_playlist_videos", R"({"playlistId":"p"})"), R"(OK ["c","d","a"])");
    EXPECT_EQ(invoke("get_playlist_videos", R"({"playlistId":"none"})"), "OK []");
    EXPECT_EQ(invoke("get_video_playlists", R"({"videoId":"c"})"), R"(OK ["p"])");
}

TEST_F(Playlists, AFailedReorderChangesNothing) {
    add_entry("p", "a", 5);
    add_entry("p", "b", 6);
    // The trigger fails the update of b, the second in the list. By then a would have gone from 5
    // to 0, so a:5 afterwards shows that the whole reorder was undone.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON playlist_videos WHEN NEW.video_id = 'b' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(invoke("reorder_playlist_videos", R"({"playlistId":"p","videoIds":["a","b"]})"), "ERR refused");
    EXPECT_EQ(entries(), "a:5,b:6");
}

TEST_F(Playlists, CountsByMediaType) {
    EXPECT_EQ(invoke("get_playlist_counts"), "OK {}");
    add_playlist("empty");
    add_entry("p", "a", 0);
    add_entry("p", "b", 1);
    add_entry("p", "d", 2);
    // `empty` has no entries and so no key in the answer; a and b are video, d is audio.
    EXPECT_EQ(invoke("get_playlist_counts"), R"(OK {"p":{"video":2,"audio":1}})");
}

}  // namespace
}  // namespace rk
