/*
 * Runs the command register_video_manually against a temporary library and checks its answer, the
 * stored record and the thumbnail folder. A test makes a media file, registers it through
 * register_file, then compares the row_of text with the expected one. An answer is "OK " with a
 * JSON string, the new id or "" for a path already registered, or "ERR " with a message. The id
 * names the thumbnail file, so its path is known only after the call.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/timestamps.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class ManualRegistration : public test::LibraryTest {
protected:
    // The default content is five bytes long, which is the size 5 in the expected rows.
    std::string file(const std::string& name, const std::string& content = "media") {
        write_file(media() / name, content);
        return (media() / name).string();
    }
    // Duration and resolution are filled in only when `extra` lacks them, so a case can override
    // either, even with an empty string.
    std::string register_file(const std::string& path, const std::string& base64 = "", Json extra = Json::object()) {
        extra["path"] = path;
        extra["base64Thumb"] = base64;
        if (!extra.contains("duration")) extra["duration"] = 95;
        if (!extra.contains("resolution")) extra["resolution"] = "1920x1080";
        return invoke("register_video_manually", extra.dump());
    }
    // The record of `path`: title|duration|thumbnail|resolution|size|kind|external player|custom mark.
    std::string row_of(const std::string& path) {
        // In SQL, joining a NULL makes the whole text NULL, so the resolution is replaced by the
        // word first; an empty resolution stays empty and can be told from it.
        return column(
            "SELECT title || '|' || duration || '|' || thumbnail_url || '|' || COALESCE(resolution, 'NULL') || '|' || "
            "file_size || '|' || media_type || '|' || needs_external_player || '|' || custom_thumbnail "
            "FROM videos WHERE video_url = '" +
            path + "'");
    }
    // Skips "OK " and parses the rest as JSON, so it must be given a successful answer.
    std::string id_of(const std::string& answer) { return Json::parse(answer.substr(3)).get<std::string>(); }
};

TEST_F(ManualRegistration, StoresTheMeasuredValuesAndThePageThumbnail) {
    // The fixture has made this folder already; removing it shows that the command makes it again.
    fs::remove_all(thumbnails());
    const std::string video = file("Trip.2019.mp4", "0123456789");
    const std::string answer = register_file(video, "UklGRi1vbmU=", {{"needsExternalPlayer", true}});
    ASSERT_TRUE(answer.starts_with("OK \"")) << answer;
    const std::string id = id_of(answer);
    EXPECT_EQ(id.size(), 36u);
    const std::string thumbnail = (thumbnails() / (id + ".webp")).string();
    // Only the last extension is dropped from the title, and the size 10 is that of the file's
    // content.
    EXPECT_EQ(row_of(video), "Trip.2019|95|" + thumbnail + "|1920x1080|10|video|1|0");
    EXPECT_EQ(read_file(thumbnail), "RIFF-one");
    const std::string created = column("SELECT created_at FROM videos");
    EXPECT_TRUE(std::regex_match(created, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?\+00:00)"))) << created;

    // The second call brings another thumbnail, but the record and the first picture must stay as
    // they were.
    EXPECT_EQ(register_file(video, "UklGRi10d28="), "OK \"\"") << "already registered";
    EXPECT_EQ(count_rows("videos"), 1);
    EXPECT_EQ(read_file(thumbnail), "RIFF-one");
}

TEST_F(ManualRegistration, KindsThumbnailsAndValuesAsGiven) {
    fs::remove_all(thumbnails());
    struct Case {
        std::string name, base64;
        Json extra;
        std::string row;  // with "{thumb}" for the new thumbnail's path
    };
    // The extension decides the kind whatever its case, and a name without a known one counts as
    // video. A null flag is stored as 0, and a leading dot does not start an extension, so .hidden
    // keeps its whole name as title.
    const Case cases[] = {
        {"song.mp3", "not base64 at all", {}, "song|95||1920x1080|5|audio|0|0"},  // an audio thumbnail is ignored
        {"Loud.FLAC", "UklGRi1vbmU=", {}, "Loud|95||1920x1080|5|audio|0|0"},
        {"clip.mp4", "", {{"needsExternalPlayer", nullptr}}, "clip|95||1920x1080|5|video|0|0"},
        {"notes.txt", "UklGRi1vbmU=", {{"needsExternalPlayer", false}}, "notes|95|{thumb}|1920x1080|5|video|0|0"},
        {"README", "", {{"duration", -3}, {"resolution", ""}}, "README|-3|||5|video|0|0"},
        {".hidden", "", {{"duration", 0}}, ".hidden|0||1920x1080|5|video|0|0"},
    };
    for (const auto& c : cases) {
        const std::string path = file(c.name);
        const std::string answer = register_file(path, c.base64, c.extra);
        ASSERT_TRUE(answer.starts_with("OK \"")) << c.name << ": " << answer;
        std::string row = c.row;
        if (auto at = row.find("{thumb}"); at != std::string::npos)
            row.replace(at, 7, (thumbnails() / (id_of(answer) + ".webp")).string());
        EXPECT_EQ(row_of(path), row) << c.name;
    }
    // One name is a 36-character id and the 5 characters of ".webp"; a second file would make the
    // joined text longer.
    EXPECT_EQ(names_in(thumbnails()).size(), 36u + 5u) << "only the one thumbnail, and the folder was made";
}

TEST_F(ManualRegistration, RefusalsWriteNothing) {
    fs::remove_all(thumbnails());
    const std::string video = file("clip.mp4");
    struct Case {
        std::string path, base64, answer;
    };
    // The length 6 keeps the NUL in the path, where a plain literal would end at it. Offsets count
    // from 0: the colon after "data" is symbol 58 at offset 4.
    const Case cases[] = {
        {video + std::string("\0.evil", 6), "", "ERR Invalid path: a path holding a NUL names no file"},
        {video, "data:image/webp;base64,UklGRi1vbmU=", "ERR Invalid symbol 58, offset 4."},
        {video, "UklGRi1v bmU=", "ERR Invalid symbol 32, offset 8."},
        {video, "UklGRi1vbmU=\n", "ERR Invalid symbol 10, offset 12."},
        {video, "UklGRi1vbm", "ERR Invalid padding"},
    };
    for (const auto& c : cases) EXPECT_EQ(register_file(c.path, c.base64), c.answer) << c.path << " " << c.base64;
    EXPECT_EQ(count_rows("videos"), 0);
    // names_in throws when the folder does not exist, so this also needs a refused call to have
    // made the folder again, empty.
    EXPECT_EQ(names_in(thumbnails()), "");
    EXPECT_EQ(invoke("register_video_manually",
                     Json{{"path", video}, {"duration", 1.5}, {"resolution", ""}, {"base64Thumb", ""}}.dump()),
              "ERR invalid args `duration` for command `register_video_manually`: invalid type: floating point "
              "`1.5`, expected i64");
}

// The page measured the file itself; a path that names no readable file is
// stored as given, with size 0 and the time of the call.
TEST_F(ManualRegistration, APathThatNamesNoFileIsRegisteredAsGiven) {
    const std::string missing = (media() / "gone" / "Lost Clip.mp4").string();
    // `exists` marks the folder, whose stored time is not compared with the time of the call.
    const struct {
        std::string path, row;
        bool exists = false;
    } cases[] = {
        {missing, "Lost Clip|95||1920x1080|0|video|0|0"},
        {"/no/such/song.mp3", "song|95||1920x1080|0|audio|0|0"},
        {media().string(), "media|95||1920x1080|0|video|0|0", true},  // a folder: no file's size
        {"clip.mp4", "clip|95||1920x1080|0|video|0|0"},
        {"http://host/clip.mp4", "clip|95||1920x1080|0|video|0|0"},
        {"", "|95||1920x1080|0|video|0|0"},
    };
    for (const auto& c : cases) {
        const std::string before = now_timestamp();
        const std::string answer = register_file(c.path);
        const std::string after = now_timestamp();
        // `OK ""` has five characters, so a longer answer means a new id and not a path already
        // registered.
        ASSERT_TRUE(answer.starts_with("OK \"") && answer.size() > 5) << c.path << ": " << answer;
        EXPECT_EQ(row_of(c.path), c.row) << c.path;
        const std::string created = column("SELECT created_at FROM videos WHERE video_url = ?1", c.path);
        if (!c.exists) {
            // The times are compared as text, which follows their order as long as they share one
            // layout and offset.
            EXPECT_TRUE(before <= created && created <= after) << c.path << ": " << created;
        }
    }
    // The duplicate test comes first: a registered path whose file is gone is already registered.
    EXPECT_EQ(register_file(missing), R"(OK "")");
    const std::string video = file("clip.mp4", "0123");
    ASSERT_TRUE(register_file(video).starts_with("OK \""));
    fs::remove(video);
    EXPECT_EQ(register_file(video), R"(OK "")");
    // Six from the table and one for the file made afterwards, whose full path differs from the
    // bare "clip.mp4" stored before.
    EXPECT_EQ(count_rows("videos"), 7);
}

TEST_F(ManualRegistration, AFailedInsertLeavesNoRecord) {
    const std::string video = file("clip.mp4");
    // The trigger makes the insert itself fail, after the arguments have been accepted, and its
    // own message must reach the caller.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON videos BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(register_file(video, "UklGRi1vbmU="), "ERR refused");
    EXPECT_EQ(count_rows("videos"), 0);
}

}  // namespace
}  // namespace rk
