// add_video_files and scan_directory through the dispatcher: the lists they
// answer, the rows and files they leave, and their "scan-progress" events.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <regex>
#include <stop_token>
#include <thread>

#include "core/bounded_pool.hpp"
#include "core/timestamps.hpp"
#include "fake_tools.hpp"
#include "library_test_support.hpp"
#include "media_fixtures.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;
using Paths = std::vector<std::string>;

// Runs the commands against fake ffmpeg and ffprobe tools whose answers each test sets beforehand.
// The helpers fill in the usual arguments, so a test spells out just the option it is about.
class Registration : public test::LibraryTest {
protected:
    // The name may carry folders, as in one/V.mp4. The returned string is what the commands get
    // and what the row keeps as video_url, so it also serves as the key for row_of.
    std::string file(const std::string& name) {
        write_file(media() / name, "content of " + name);
        return (media() / name).string();
    }
    // Keys in extra replace the defaults: passing hevcSupported false overrides the true set here.
    // The answer holds five lists: ids of the new rows, titles already registered, names of
    // unsupported files, titles of HEVC videos and titles whose thumbnail failed.
    Json add(const Paths& paths, Json extra = Json::object()) {
        Json args = {{"paths", paths},
                     {"useQuadThumbnail", false},
                     {"hevcSupported", true},
                     {"ffmpegPath", tools.ffmpeg_path()}};
        args.update(extra);
        return invoke_ok("add_video_files", args.dump());
    }
    // Takes a folder or a single file. The answer has four lists, not five: the first two are new
    // ids and titles already registered, as for add, and the last one names the HEVC videos.
    Json scan(const std::string& path, Json extra = Json::object()) {
        Json args = {
            {"path", path}, {"useQuadThumbnail", false}, {"hevcSupported", true}, {"ffmpegPath", tools.ffmpeg_path()}};
        args.update(extra);
        return invoke_ok("scan_directory", args.dump());
    }
    // "current/total file stage" of each event, in order.
    std::vector<std::string> progress() {
        // Reading empties the host's event list, so the next call sees just what came after it. A
        // test that runs two commands must read in between or it gets the events of both.
        std::vector<std::string> seen;
        for (const auto& [name, payload] : host.events) {
            EXPECT_EQ(name, "scan-progress");
            const Json event = Json::parse(payload);
            seen.push_back(fmt::format("{}/{} {} {}", event["current"].get<int>(), event["total"].get<int>(),
                                       event["file"].get<std::string>(), event["stage"].get<std::string>()));
        }
        host.events.clear();
        return seen;
    }
    // The path is pasted between single quotes, so it must not hold one. Columns are joined into
    // one text with ||, and since NULL joined to anything is NULL, a column that can be NULL needs
    // IFNULL.
    std::string row_of(const std::string& path, const std::string& columns) {
        return column("SELECT " + columns + " FROM videos WHERE video_url = '" + path + "'");
    }

    test::FakeTools tools;
};

TEST_F(Registration, AddsFilesInOrderWithTheirEvents) {
    const auto video = file("V.mp4"), song = file("S.mp3"), text = file("T.txt");
    // One file of each kind: the video gets a thumbnail event, the song just its adding event, and
    // the text file is announced before it is turned down and listed with its extension.
    const Json lists = add({video, song, text});
    ASSERT_EQ(lists.size(), 5u);
    EXPECT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[2], Json::array({"T.txt"}));
    for (int i : {1, 3, 4}) EXPECT_EQ(lists[i], Json::array()) << i;
    EXPECT_EQ(progress(),
              (std::vector<std::string>{"1/3 V adding", "1/3 V thumbnail", "2/3 S adding", "3/3 T adding"}));
    // Three files still make one host task. The count is read here because the second add below
    // would change it.
    EXPECT_EQ(host.tasks_run, 1);
    // The key order of the payload is part of the event.
    add({video});
    // The earlier progress call emptied the list, so index 0 is the second call's event. V is
    // already registered by then, yet it is announced like a new file.
    EXPECT_EQ(host.events.at(0).second, R"({"current":1,"total":1,"file":"V","stage":"adding"})");
}

TEST_F(Registration, StoresEachFilesFacts) {
    const auto video = file("Trip.2019.mp4"), song = file("Song.MP3");
    // An answer without a file name in its key serves every file. The duration 95.7 is cut to 95,
    // not rounded to 96.
    tools.answer("duration.out", "95.7\n");
    tools.answer("resolution.out", "1920x1080\n");
    const Json lists = add({video, song});
    const std::string video_id = lists[0][0], song_id = lists[0][1];
    EXPECT_TRUE(
        std::regex_match(video_id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    // The image is named after the row's id, not after the title, so two files with the same title
    // cannot overwrite each other's image.
    const std::string thumbnail = (thumbnails() / (video_id + ".webp")).string();
    // Just the last extension is removed for the title, so Trip.2019.mp4 becomes Trip.2019. A NULL
    // artist would blank the whole text, hence its IFNULL.
    EXPECT_EQ(row_of(video,
                     "id || '|' || title || '|' || duration || '|' || thumbnail_url || '|' || resolution || '|' "
                     "|| file_size || '|' || media_type || '|' || IFNULL(artist, 'NULL') || '|' || rating || '|' "
                     "|| needs_external_player || '|' || custom_thumbnail || '|' || last_position"),
              video_id + "|Trip.2019|95|" + thumbnail + "|1920x1080|" + std::to_string(fs::file_size(video)) +
                  "|video|NULL|0|0|0|0.0");
    // The upper-case MP3 still counts as audio. A song gets a duration, but its thumbnail and
    // resolution stay empty although the fake tool has a resolution to offer.
    EXPECT_EQ(row_of(song,
                     "id || '|' || title || '|' || duration || '|' || thumbnail_url || '|' || resolution || '|' "
                     "|| media_type || '|' || IFNULL(album, 'NULL')"),
              song_id + "|Song|95|||audio|NULL");
    EXPECT_TRUE(fs::exists(thumbnail));
    const std::string created = row_of(video, "created_at");
    EXPECT_TRUE(
        std::regex_match(created, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)")))
        << created;
}

TEST_F(Registration, PassesOverWhatItCannotRegister) {
    const auto video = file("V.mp4"), caps = file("W.MP4"), hidden = file(".mp4");
    fs::create_directories(media() / "folder.mp4");
    // V and W are new, and the second V lands in the list of known titles because the first was
    // registered earlier in the same batch. The missing file and the folder appear in no list, and
    // .mp4 counts as a name without an extension, so it is unsupported.
    const Json lists =
        add({video, (media() / "missing.mp4").string(), (media() / "folder.mp4").string(), video, caps, hidden});
    EXPECT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[1], Json::array({"V"}));
    EXPECT_EQ(lists[2], Json::array({".mp4"}));
    EXPECT_EQ(progress(),
              (std::vector<std::string>{"1/6 V adding", "1/6 V thumbnail", "2/6 missing adding", "3/6 folder adding",
                                        "4/6 V adding", "5/6 W adding", "5/6 W thumbnail", "6/6 .mp4 adding"}));
    // Another spelling of a registered path is another file.
    EXPECT_EQ(add({media().string() + "//V.mp4"})[0].size(), 1u);
    // A path holding a NUL names no file, not the file before the NUL; its
    // event names it as given.
    progress();
    // The length 6 is needed because the literal starts with a NUL: without it the string would be
    // empty and the test would add plain X.mp4. The six characters are the NUL, y and .mp4.
    EXPECT_EQ(add({file("X.mp4") + std::string("\0y.mp4", 6)})[0], Json::array());
    EXPECT_EQ(progress(), (std::vector<std::string>{std::string("1/1 X.mp4\0y adding", 18)}));
    // V, W and the double-slash spelling of V make three; the path with the NUL added nothing.
    EXPECT_EQ(count_rows("videos"), 3);
}

TEST_F(Registration, MarksHevcAndExternalPlayerFiles) {
    const auto h265 = file("h265.mkv"), h264 = file("h264.mp4"), song = file("s.mp3");
    tools.answer("h265.mkv.codec.out", "hevc\n");
    tools.answer("h264.mp4.codec.out", "h264\n");
    // Codec answers are keyed by file name, so one batch can mix both kinds. The HEVC video is
    // registered and gets its thumbnail, and it is also listed and flagged for the external
    // player.
    Json lists = add({h265, h264, song}, {{"hevcSupported", false}});
    EXPECT_EQ(lists[0].size(), 3u);
    EXPECT_EQ(lists[3], Json::array({"h265"}));
    EXPECT_EQ(column("SELECT title || '=' || needs_external_player FROM videos ORDER BY title"), "h264=0,h265=1,s=0");
    EXPECT_TRUE(fs::exists(thumbnails() / (lists[0][0].get<std::string>() + ".webp")));
    std::size_t codec_probes = 0;
    // Each run is the argument list of one ffprobe call. Counting the codec argument separates
    // these probes from the ones for duration and resolution.
    for (const auto& run : tools.runs("ffprobe")) codec_probes += std::ranges::count(run, "stream=codec_name");
    EXPECT_EQ(codec_probes, 2u);  // videos only

    // The rows must go first, or the second add would find both files registered and test nothing.
    sql("DELETE FROM videos");
    // With needsExternalPlayer set, each new file is flagged whatever its codec, the song
    // included. There is then nothing to find out, so no HEVC title is listed.
    lists = add({h265, song}, {{"hevcSupported", false}, {"needsExternalPlayer", true}});
    EXPECT_EQ(lists[3], Json::array());
    EXPECT_EQ(column("SELECT title || '=' || needs_external_player FROM videos ORDER BY title"), "h265=1,s=1");
    std::size_t after = 0;
    for (const auto& run : tools.runs("ffprobe")) after += std::ranges::count(run, "stream=codec_name");
    // The list of runs grows over the whole test, so an equal count means that the second add
    // probed no codec.
    EXPECT_EQ(after, codec_probes);
}

TEST_F(Registration, FailedToolsNeverEndTheBatch) {
    const auto video = file("V.mp4"), other = file("O.mov");
    tools.answer("ffmpeg.code", "1");
    tools.answer("ffmpeg.err", "cannot decode\n");
    tools.answer("duration.code", "1");
    tools.answer("resolution.code", "1");
    const Json lists = add({video, other}, {{"thumbnailQuality", "HIGH"}});
    // The tool's message keeps its own line break and the console line adds another, which gives
    // the empty line after each error.
    EXPECT_EQ(host.console.take_err(),
              "Thumbnail error for V: FFmpeg error: cannot decode\n\nThumbnail error for O: FFmpeg error: cannot "
              "decode\n\n");
    // A failed thumbnail or probe does not cost the file its row: both are registered, and both
    // titles are in the last list as well.
    EXPECT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[4], Json::array({"V", "O"}));
    const std::string id = lists[0][0];
    // Failed probes leave duration 0 and an empty resolution. The row still names the path where
    // the image would be, so a path in thumbnail_url does not prove that the image exists.
    EXPECT_EQ(row_of(video, "duration || '|' || resolution || '|' || thumbnail_url"),
              "0||" + (thumbnails() / (id + ".webp")).string());
    // The high preset served every thumbnail of the call.
    for (const auto& run : tools.runs("ffmpeg")) EXPECT_NE(run.at(6).find("scale=640:360"), std::string::npos);
}

// Both commands take each file through one step and differ in its policy:
// what each tells of one file whose duration probe and thumbnail both fail.
TEST_F(Registration, EachCommandTellsOfAFailingFileInItsOwnWords) {
    const auto video = file("one/V.mp4");
    tools.answer("duration.code", "1");
    tools.answer("duration.err", "no duration\n");
    tools.answer("ffmpeg.code", "1");
    tools.answer("ffmpeg.err", "cannot decode\n");
    // Written by the thumbnail step that both commands share, so it appears in both outputs with
    // the same default size and quality.
    const std::string generator = "Thumbnail generation: use_quad = false, size = 480x272, q = 70\n";
    struct Case {
        std::string command;
        std::function<Json()> run;
        std::string out, err;
    };
    // The add command says nothing on standard output itself and leaves the failed duration probe
    // unmentioned. The scan announces each step and reports both failures, with a different prefix
    // for the thumbnail error.
    const Case cases[] = {
        {"add_video_files", [&] { return add({video}); }, generator,
         "Thumbnail error for V: FFmpeg error: cannot decode\n\n"},
        {"scan_directory", [&] { return scan((media() / "one").string()); },
         "Processing video: V\nGenerating thumbnail for: V\n" + generator,
         "Error getting duration for V: ffprobe exited with error: no duration\n\nFFmpeg error for V: FFmpeg error: "
         "cannot decode\n\n"},
    };
    for (const auto& c : cases) {
        // Both cases use the same file, so its row is removed to make it new again. Taking the
        // console output below likewise leaves none for the next case.
        sql("DELETE FROM videos");
        const Json lists = c.run();
        EXPECT_EQ(host.console.take_out(), c.out) << c.command;
        EXPECT_EQ(host.console.take_err(), c.err) << c.command;
        EXPECT_EQ(lists[0].size(), 1u) << c.command;
        EXPECT_EQ(row_of(video, "duration || '|' || needs_external_player || '|' || rating"), "0|0|0") << c.command;
    }
}

TEST_F(Registration, WithoutFfmpegNothingRuns) {
    const auto video = file("V.mp4");
    fs::remove_all(thumbnails());
    // There is no ffmpegPath here. Although hevcSupported is false, no codec is probed, and the
    // missing thumbnail does not count as a failure in the last list.
    Json args = {{"paths", Paths{video}}, {"useQuadThumbnail", true}, {"hevcSupported", false}};
    const Json lists = invoke_ok("add_video_files", args.dump());
    EXPECT_EQ(lists[3], Json::array());
    EXPECT_EQ(lists[4], Json::array());
    EXPECT_EQ(row_of(video, "duration || '|' || resolution"), "0|");
    // The folder removed above is made again even though no image is written into it.
    EXPECT_TRUE(fs::is_directory(thumbnails()));
    EXPECT_FALSE(fs::exists(thumbnails() / (lists[0][0].get<std::string>() + ".webp")));
    EXPECT_TRUE(tools.runs("ffprobe").empty());
    EXPECT_EQ(invoke("add_video_files", R"({"paths":[],"useQuadThumbnail":false,"hevcSupported":true})"),
              "OK [[],[],[],[],[]]");
    // A missing key is an error even with no paths to work on: arguments are checked before the
    // batch starts.
    EXPECT_EQ(invoke("add_video_files", R"({"paths":[],"useQuadThumbnail":false})"),
              "ERR invalid args `hevcSupported` for command `add_video_files`: command add_video_files missing "
              "required key hevcSupported");
}

TEST_F(Registration, AFailedInsertEndsTheBatchAndKeepsTheRowsBeforeIt) {
    const auto first = file("first.mp4"), bad = file("bad.mp4"), last = file("last.mp4");
    // The trigger makes the database refuse one title, and the text given to RAISE becomes the
    // command's error.
    sql("CREATE TRIGGER refuse BEFORE INSERT ON videos WHEN NEW.title = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END");
    Json args = {{"paths", Paths{first, bad, last}}, {"useQuadThumbnail", false}, {"hevcSupported", true}};
    EXPECT_EQ(invoke("add_video_files", args.dump()), "ERR refused");
    // The rows are not undone together: first stays, bad is refused, and last gets no row because
    // the batch stopped before its turn.
    EXPECT_EQ(column("SELECT title FROM videos"), "first");
    sql("DROP TRIGGER refuse");
    const Json again = invoke_ok("add_video_files", args.dump());
    // The second call picks up where the first one stopped: first is already known, and bad and
    // last are new, which makes three rows.
    EXPECT_EQ(again[1], Json::array({"first"}));
    EXPECT_EQ(again[0].size(), 2u);
    // The library lock was given back both times.
    EXPECT_EQ(count_rows("videos"), 3);
}

TEST_F(Registration, AFileThatVanishesOnItsTurnIsRegisteredWithWhatIsLeft) {
    // The codec probe is the first tool run of a file: it removes the file.
    tools.answer("codec.sh", R"(rm -f "$1")");
    // With the file gone, the other tools are made to fail as the real ones would.
    tools.answer("duration.code", "1");
    tools.answer("resolution.code", "1");
    tools.answer("ffmpeg.code", "1");
    const auto before = now_timestamp();
    const auto added = file("added.mp4");
    // The option hevcSupported is false so that the codec gets probed, since the probe is what
    // deletes the file.
    Json lists = add({added}, {{"hevcSupported", false}});
    EXPECT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(lists[4], Json::array({"added"}));
    EXPECT_EQ(row_of(added, "duration || '|' || resolution || '|' || file_size"), "0||0");
    // The file's own time can no longer be read, and the row gets one no earlier than the start of
    // the test. Comparing as text works because timestamps sort in time order.
    EXPECT_GE(row_of(added, "created_at"), before);

    const auto scanned = file("scan/scanned.mp4");
    lists = scan((media() / "scan").string(), {{"hevcSupported", false}});
    EXPECT_EQ(lists[0].size(), 1u);
    EXPECT_EQ(row_of(scanned, "duration || '|' || resolution || '|' || file_size"), "0||0");
}

TEST_F(Registration, ScanDirectoryRegistersWhatTheLibraryLacks) {
    file("tree/a.mp4");
    file("tree/sub/b.mkv");
    file("tree/sub/h265.mp4");
    file("tree/song.flac");
    file("tree/notes.txt");
    file("tree/.mp4");
    // The link leads back to tree/sub. If the walk followed it, b and h265 would be found twice
    // and the four adding events below would become six.
    fs::create_directory_symlink(media() / "tree/sub", media() / "tree/link");
    add_video("old", (media() / "tree/a.mp4").string());
    tools.answer("h265.mp4.codec.out", "hevc\n");
    const std::string tree = (media() / "tree").string();

    // Four files count as found: a, b, h265 and song. The text file and .mp4 are passed over
    // without an event or a list entry, whereas add_video_files would name them.
    const Json lists = scan(tree, {{"hevcSupported", false}});
    ASSERT_EQ(lists.size(), 4u);
    EXPECT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[1], Json::array({"a"}));
    EXPECT_EQ(lists[2], Json::array());
    // Here the scan differs from add_video_files: an HEVC video that cannot be played is named but
    // gets no row, so just b and song are new.
    EXPECT_EQ(lists[3], Json::array({"h265"}));
    // Walk order is the file system's: each found file has one "adding"
    // event, and only b (new, not HEVC, a video) a "thumbnail" one.
    const auto events = progress();
    EXPECT_EQ(std::ranges::count_if(events, [](const std::string& e) { return e.ends_with(" adding"); }), 4);
    EXPECT_EQ(std::ranges::count_if(events, [](const std::string& e) { return e.ends_with(" thumbnail"); }), 1);
    EXPECT_EQ(std::ranges::count_if(events, [](const std::string& e) { return e.ends_with(" b thumbnail"); }), 1);
    EXPECT_EQ(column("SELECT title || '|' || needs_external_player || '|' || rating FROM videos WHERE id != 'old' "
                     "ORDER BY title"),
              "b|0|0,song|0|0");

    // A second scan registers nothing and names the same HEVC video again.
    const Json again = scan(tree, {{"hevcSupported", false}});
    EXPECT_EQ(again[0], Json::array());
    // These are a, b and song. The HEVC video has no row, so each scan meets it as a new file and
    // names it again.
    EXPECT_EQ(again[1].size(), 3u);
    EXPECT_EQ(again[3], Json::array({"h265"}));
}

TEST_F(Registration, ScanDirectoryEvents) {
    file("one/a.mp4");
    file("one/b.mp4");
    file("one/c.mp4");
    add_video("b", (media() / "one/b.mp4").string());
    scan((media() / "one").string());
    const auto events = progress();
    // Walk order is the file system's: count the stages per file instead.
    ASSERT_EQ(events.size(), 5u);
    std::size_t thumbnails_made = 0, adding = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        adding += events[i].ends_with(" adding");
        thumbnails_made += events[i].ends_with(" thumbnail");
        // The counter goes up before the check, so a thumbnail event must carry the number of the
        // adding event before it: 1/3 adding, 1/3 thumbnail, 2/3 adding. An event out of turn
        // would show a different number.
        EXPECT_TRUE(events[i].starts_with(std::to_string(adding) + "/3 ")) << events[i];
    }
    EXPECT_EQ(adding, 3u);
    EXPECT_EQ(thumbnails_made, 2u);
    EXPECT_EQ(std::ranges::count_if(events, [](const std::string& e) { return e.find(" b ") != std::string::npos; }),
              1);  // the registered one: "adding" alone
}

TEST_F(Registration, ScanDirectoryOfOneFileOrNothing) {
    const auto video = file("single.mp4");
    file("plain.txt");
    fs::remove_all(thumbnails());
    // A path to a file works like a folder with that one file in it.
    EXPECT_EQ(scan(video)[0].size(), 1u);
    EXPECT_TRUE(fs::is_directory(thumbnails()));
    EXPECT_EQ(scan((media() / "plain.txt").string()), Json::parse("[[],[],[],[]]"));
    // A path that does not exist gives the same four empty lists as an unsupported file, not an
    // error.
    EXPECT_EQ(scan((media() / "nowhere").string()), Json::parse("[[],[],[],[]]"));
    // The byte FF cannot occur in UTF-8, so this name has no valid form in JSON.
    write_file(media() / "odd\xff.mp4");
    (void)host.console.take_err();
    // Nothing is new: single.mp4 is registered already, plain.txt is unsupported and the odd name
    // is skipped with a message, in which U+FFFD replaces the bad byte.
    EXPECT_EQ(scan(media().string())[0], Json::array());
    EXPECT_EQ(host.console.take_err(),
              "[scan] skipped, its name is not valid UTF-8: " + (media() / "odd\xEF\xBF\xBD.mp4").string() + "\n");
}

// Runs that end in the reverse order of their start: a batch that ran its
// files side by side and took them as they finished would reorder events,
// lists and rows.
TEST_F(Registration, FilesRunSideBySideYetKeepTheirOrder) {
    const auto old = file("old.mp4");
    add_video("old", old);
    Paths paths;
    for (const char* name : {"a.mp4", "b.mkv", "c.mp4", "d.mov", "e.mp4", "f.mp4"}) {
        paths.push_back(file(name));
        // The size is read after the push, so a waits 0.1 * (7 - 1) = 0.6 seconds and f 0.1 * (7 -
        // 6) = 0.1. Started together, they would finish from last to first.
        tools.answer(std::string(name) + ".ffmpeg.sh", test::slow_run(0.1 * static_cast<double>(7 - paths.size())));
    }
    tools.answer("song.mp3.duration.sh", test::slow_run(0.4));
    tools.answer("c.mp4.codec.out", "hevc\n");
    tools.answer("d.mov.ffmpeg.code", "1");
    // A song, a duplicate within the batch, a registered file, a missing file
    // and a text file between the videos.
    paths.insert(paths.begin() + 1, file("song.mp3"));
    // Each position counts in the list as already grown. The result is a, song, b, a, old, c,
    // gone, d, e, f, notes, which gives the eleven numbers in the events below.
    paths.insert(paths.begin() + 3, paths[0]);
    paths.insert(paths.begin() + 4, old);
    paths.insert(paths.begin() + 6, (media() / "gone.mp4").string());
    paths.push_back(file("notes.txt"));
    const Json lists = add(paths, {{"hevcSupported", false}});
    EXPECT_EQ(host.console.take_err(), "Thumbnail error for d: FFmpeg error: \n");
    EXPECT_EQ(progress(),
              (std::vector<std::string>{"1/11 a adding", "1/11 a thumbnail", "2/11 song adding", "3/11 b adding",
                                        "3/11 b thumbnail", "4/11 a adding", "5/11 old adding", "6/11 c adding",
                                        "6/11 c thumbnail", "7/11 gone adding", "8/11 d adding", "8/11 d thumbnail",
                                        "9/11 e adding", "9/11 e thumbnail", "10/11 f adding", "10/11 f thumbnail",
                                        "11/11 notes adding"}));
    // The new files are a, song, b, c, d, e and f. The HEVC video c and d with its failed
    // thumbnail are among them and also stand in their own lists.
    ASSERT_EQ(lists[0].size(), 7u);
    EXPECT_EQ(lists[1], Json::array({"a", "old"}));
    EXPECT_EQ(lists[2], Json::array({"notes.txt"}));
    EXPECT_EQ(lists[3], Json::array({"c"}));
    EXPECT_EQ(lists[4], Json::array({"d"}));
    std::string ids;
    // Builds the same comma-separated text that column returns for several rows, so ids in the
    // answer and rows by rowid are compared in order.
    for (const auto& id : lists[0]) ids += (ids.empty() ? "" : ",") + id.get<std::string>();
    EXPECT_EQ(column("SELECT id FROM videos WHERE id != 'old' ORDER BY rowid"), ids);
    EXPECT_EQ(column("SELECT title FROM videos WHERE id != 'old' ORDER BY rowid"), "a,song,b,c,d,e,f");
    // Each new file was worked on once, several at a time but never more
    // than the machine has cores.
    EXPECT_EQ(tools.runs("ffmpeg").size(), 6u);
    const int peak = tools.peak_of_slow_runs();
    EXPECT_LE(peak, static_cast<int>(tool_run_slots()));
    // With a single slot no two runs can overlap, so a peak of two is asked for just where it is
    // possible.
    if (tool_run_slots() > 1) {
        EXPECT_GE(peak, 2);
    }
}

TEST_F(Registration, AFailedInsertLeavesNoThumbnailOfTheFilesAfterIt) {
    Paths paths;
    for (const char* name : {"first.mp4", "bad.mp4", "later.mp4", "last.mp4"}) paths.push_back(file(name));
    // The failing file's own run is the slowest: the later ones are done by its turn.
    tools.answer("bad.mp4.ffmpeg.sh", "sleep 0.5");
    sql("CREATE TRIGGER refuse BEFORE INSERT ON videos WHEN NEW.title = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END");
    Json args = {
        {"paths", paths}, {"useQuadThumbnail", false}, {"hevcSupported", true}, {"ffmpegPath", tools.ffmpeg_path()}};
    // Images for later.mp4 and last.mp4 were made ahead of their turn. Since the batch ends at
    // bad.mp4, they have to be removed, or they would stay in the folder without a row.
    EXPECT_EQ(invoke("add_video_files", args.dump()), "ERR refused");
    EXPECT_EQ(column("SELECT title FROM videos"), "first");
    // The first file's thumbnail and the one just made for the refused file.
    EXPECT_EQ(std::distance(fs::directory_iterator(thumbnails()), fs::directory_iterator()), 2);
}

// A batch that ends early (a refused insert, the window closing) answers at
// once, as the one-file-at-a-time run would: the runs started for later
// files are stopped with their process groups, and what they wrote is gone.
// The fourth file's ffmpeg hangs; the third's waits until it has started.
TEST_F(Registration, ABatchThatEndsEarlyStopsTheRunsStartedAheadOfIt) {
    if (tool_run_slots() < 2) GTEST_SKIP() << "one core: nothing runs ahead";
    const fs::path folder = media() / "batch";
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"}) file(std::string("batch/") + name);
    // Every case takes the files in the order the folder scan walks them.
    Paths paths, titles;
    for (const auto& entry : fs::directory_iterator(folder)) {
        paths.push_back(entry.path().string());
        titles.push_back(entry.path().stem().string());
    }
    // The third file's run ends the batch or is under way when the window closes. Making it wait
    // for the hung one ensures that there is a run ahead to stop; otherwise the batch could end
    // before the fourth file had started.
    tools.answer(titles[2] + ".mp4.ffmpeg.sh", test::kWaitsForTheHungRun);
    tools.answer(titles[3] + ".mp4.ffmpeg.sh", test::kHangs);
    const Json add_args = {
        {"paths", paths}, {"useQuadThumbnail", false}, {"hevcSupported", true}, {"ffmpegPath", tools.ffmpeg_path()}};
    const Json scan_args = {{"path", folder.string()},
                            {"useQuadThumbnail", false},
                            {"hevcSupported", true},
                            {"ffmpegPath", tools.ffmpeg_path()}};
    const Json regenerate_args = {
        {"videoIds", titles}, {"useQuadThumbnail", false}, {"ffmpegPath", tools.ffmpeg_path()}};
    const std::string closing = "The application is closing";
    // The arguments are held by reference, so the objects above must outlive this table. A closing
    // window makes add and scan fail as a whole, while regenerate_thumbnails still answers OK and
    // reports the closing per video.
    const struct {
        std::string command;
        const Json& args;
        bool window_closes;  // otherwise the third file's insert is refused
        std::string answer;  // its start
    } cases[] = {
        {"add_video_files", add_args, false, "ERR refused"},     {"scan_directory", scan_args, false, "ERR refused"},
        {"add_video_files", add_args, true, "ERR " + closing},   {"scan_directory", scan_args, true, "ERR " + closing},
        {"regenerate_thumbnails", regenerate_args, true, "OK "},
    };
    for (const auto& c : cases) {
        const std::string name = c.command + (c.window_closes ? " closed" : " refused");
        // Each case starts from an empty library without a trigger, because a refused case before
        // it leaves its trigger and rows behind.
        sql("DROP TRIGGER IF EXISTS refuse; DELETE FROM videos");
        fs::remove_all(thumbnails());
        fs::create_directories(thumbnails());
        // The closing thread waits for this file to appear. One left by the case before would make
        // it close the window before this case's fourth run had started.
        fs::remove(tools.left_file("hung.pgid"));
        // A stop request cannot be taken back, so each case needs a new source.
        host.closing_source = std::stop_source();
        if (!c.window_closes)
            sql("CREATE TRIGGER refuse BEFORE INSERT ON videos WHEN NEW.title = '" + titles[2] +
                "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The command is part of the loop condition, so the other commands skip it. Regeneration
        // needs rows and images to exist already, and the text old shows later which images were
        // left alone.
        for (std::size_t i = 0; c.command == "regenerate_thumbnails" && i < titles.size(); ++i) {
            write_file(thumbnails() / (titles[i] + ".webp"), "old");
            add_video(titles[i], paths[i], (thumbnails() / (titles[i] + ".webp")).string());
        }
        std::jthread closer;
        if (c.window_closes)
            closer = std::jthread([&](std::stop_token done) {
                // Closes the window once the fourth run has left its process group. The thread's
                // own token ends the wait if the command returns without that run having started,
                // so the test cannot hang here.
                while (!done.stop_requested() && !fs::exists(tools.left_file("hung.pgid")))
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!done.stop_requested()) host.closing_source.request_stop();
            });

        const std::string answer = invoke(c.command, c.args.dump());
        // Assigning an empty thread asks the old one to stop and joins it. After this line it no
        // longer touches the host, which the next case resets.
        closer = {};
        EXPECT_TRUE(answer.starts_with(c.answer)) << name << ": " << answer;
        // Stays 0 if the file is missing, and the assertion then ends the test before 0 is taken
        // for a process group.
        int group = 0;
        std::ifstream(tools.left_file("hung.pgid")) >> group;
        ASSERT_GT(group, 0) << name << ": the fourth file's run never started";
        // The processes may take a moment to disappear after the command has answered, so the
        // check is repeated for a while instead of made once.
        EXPECT_TRUE(test::wait_for_state([&] { return test::process_group_is_gone(group); }))
            << name << ": a tool outlived the batch";
        EXPECT_FALSE(fs::exists(tools.left_file("outlived"))) << name << ": the batch waited for the hung run";

        if (c.command == "regenerate_thumbnails") {
            const Json outcomes = Json::parse(answer.substr(3));
            ASSERT_EQ(outcomes.size(), 5u) << name;
            // The files from index 3 on had no turn: each reports the closing as its error and
            // keeps its old image. The third file's outcome is left unchecked.
            for (std::size_t i = 3; i < titles.size(); ++i) {
                EXPECT_EQ(outcomes[i]["error"], closing) << name << " " << titles[i];
                EXPECT_EQ(read_file(thumbnails() / (titles[i] + ".webp")), "old") << name << " " << titles[i];
            }
            // An exact list of names also rules out unfinished files left beside the images.
            EXPECT_EQ(names_in(thumbnails()), "a.webp,b.webp,c.webp,d.webp,e.webp") << name;
        } else {
            // The rows' images, and the refused file's as its turn left it:
            // nothing unfinished, nothing of a file whose turn never came.
            std::string images;
            // Collects the images that belong to no row, each followed by a space, so counting
            // spaces counts images. A refused insert leaves one, that of the third file; a closing
            // window leaves none.
            for (const auto& id : fs::directory_iterator(thumbnails())) {
                const std::string image = id.path().filename().string();
                if (count_rows("videos WHERE id || '.webp' = '" + image + "'") == 0) images += image + " ";
            }
            EXPECT_EQ(std::ranges::count(images, ' '), c.window_closes ? 0 : 1) << name << ": " << images;
            // Just the refused case has a fixed set of rows, the two files before the third.
            if (!c.window_closes) {
                EXPECT_EQ(column("SELECT title FROM videos ORDER BY rowid"), titles[0] + "," + titles[1]) << name;
            }
        }
        if (HasFailure()) return;  // one case tells enough, and a broken one takes a minute
    }
}

TEST_F(Registration, AHungToolHoldsOneSlotNotTheBatch) {
    if (tool_run_slots() < 2) GTEST_SKIP() << "one core: one slot";
    Paths paths;
    // The stuck file comes first, so its turn blocks the ones behind it. If they did not run
    // meanwhile, the awaited four ffmpeg runs, its own included, would not come about.
    for (const char* name : {"stuck.mp4", "b.mp4", "c.mp4", "d.mp4"}) paths.push_back(file(name));
    // The first file's ffmpeg waits until every other file's ffmpeg has run.
    tools.answer("stuck.mp4.ffmpeg.sh", test::waits_for_ffmpeg_runs("stuck.mp4", 4));
    const Json lists = add(paths);
    EXPECT_EQ(lists[0].size(), 4u);
    // No thumbnail failed, so the waiting run ended well after the others, and stuck still comes
    // first in events and rows.
    EXPECT_EQ(lists[4], Json::array());
    EXPECT_EQ(progress().front(), "1/4 stuck adding");
    EXPECT_EQ(column("SELECT title FROM videos ORDER BY rowid"), "stuck,b,c,d");
}

TEST_F(Registration, ScanDirectoryRunsSideBySideYetKeepsWalkOrder) {
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4", "e.mp4"}) {
        file(std::string("walk/") + name);
        // The wait is the distance from the letter f: 0.5 seconds for a down to 0.1 for e, so
        // files with later letters finish sooner.
        tools.answer(std::string(name) + ".ffmpeg.sh", fmt::format("sleep 0.{}", 'f' - name[0]));
    }
    scan((media() / "walk").string());
    const std::string lines = host.console.take_out();
    const auto events = progress();
    ASSERT_EQ(events.size(), 10u);
    std::string walked, expected_lines;
    for (std::size_t i = 0; i < events.size(); i += 2) {
        // The title is the one character after the first space, c in 3/5 c adding. It is taken
        // from the event because the walk order is not known beforehand.
        const std::string title = events[i].substr(events[i].find(' ') + 1, 1);
        EXPECT_EQ(events[i], fmt::format("{}/5 {} adding", i / 2 + 1, title));
        EXPECT_EQ(events[i + 1], fmt::format("{}/5 {} thumbnail", i / 2 + 1, title));
        walked += (walked.empty() ? "" : ",") + title;
        // Each file's lines together, the generator's among them.
        expected_lines += fmt::format(
            "Processing video: {0}\nGenerating thumbnail for: {0}\n"
            "Thumbnail generation: use_quad = false, size = 480x272, q = 70\n"
            "Thumbnail generated successfully at \"{1}\"\n",
            title, column("SELECT thumbnail_url FROM videos WHERE title = ?", title));
    }
    // The whole output is compared, so lines from two files that ran at the same time may not mix.
    EXPECT_EQ(lines, expected_lines);
    EXPECT_EQ(column("SELECT title FROM videos ORDER BY rowid"), walked);
}

// One registration of real clips through rk-invoke, as a user of the
// command line would run it.
TEST_F(Registration, RealFilesThroughRkInvoke) {
    const auto clip = test::make_video(media() / "clip one.mp4", 6);
    const auto tone = test::make_audio(media() / "tone.mp3", 2);
    const Json args = {{"paths", Paths{clip, tone}},
                       {"useQuadThumbnail", true},
                       {"hevcSupported", false},
                       {"ffmpegPath", test::kRealFfmpeg},
                       {"thumbnailQuality", "low"}};
    // The command gets a data folder of its own, apart from the library this fixture has opened.
    const fs::path data = outside.path() / "data";
    auto run = platform::run_process(RK_INVOKE_PATH, {"--data-dir", data.string(), "add_video_files", args.dump()},
                                     std::chrono::seconds(120));
    ASSERT_TRUE(run.has_value()) << run.error();
    ASSERT_EQ(run->exit_code, 0) << run->out << run->err;
    // Other lines may come before the answer, so the last OK is searched for and its three
    // characters are cut off. Events go to standard error and are looked for there.
    const std::string last_line = run->out.substr(run->out.rfind("OK "));
    const Json lists = Json::parse(last_line.substr(3));
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_NE(run->err.find(R"(EVENT scan-progress {"current":1,"total":2,"file":"clip one","stage":"thumbnail"})"),
              std::string::npos);

    // A second process reads the library, so what it lists must have been saved to disk by the
    // first.
    auto listed =
        platform::run_process(RK_INVOKE_PATH, {"--data-dir", data.string(), "get_videos"}, std::chrono::seconds(60));
    ASSERT_TRUE(listed.has_value());
    const Json videos = Json::parse(listed->out.substr(listed->out.rfind("OK ") + 3));
    ASSERT_EQ(videos.size(), 2u);
    for (const auto& video : videos) {
        if (video["mediaType"] == "video") {
            EXPECT_EQ(video["duration"], 6);
            EXPECT_EQ(video["resolution"], "320x240");
            EXPECT_EQ(video["fileSize"], fs::file_size(clip));
            // A WebP file starts with RIFF, four bytes of size and then WEBP, which is why the
            // second check begins at byte 8. The header is filled with zeros first, so a short or
            // missing file fails the comparison.
            std::ifstream image(video["thumbnailUrl"].get<std::string>(), std::ios::binary);
            std::string header(12, '\0');
            image.read(header.data(), 12);
            EXPECT_TRUE(header.starts_with("RIFF") && header.substr(8) == "WEBP");
        } else {
            EXPECT_EQ(video["duration"], 2);
            EXPECT_EQ(video["thumbnailUrl"], "");
        }
    }
}

}  // namespace
}  // namespace rk
