// regenerate_thumbnail and its batch, refresh_video_metadata,
// probe_file_codec and validate_ffmpeg_path through the dispatcher, against
// the stand-in tools.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <thread>

#include "child_invoke.hpp"
#include "core/bounded_pool.hpp"
#include "fake_tools.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

// Runs commands on a library with scripted tools: `tools.answer` sets what a run prints or
// returns, and `tools.runs` tells how a tool was called. A name such as `a.mp4.duration.out`
// concerns one input file, while `duration.out` serves the others.
class ProbeCommands : public test::LibraryTest {
protected:
    // `resolution` goes into the statement as SQL text, so a caller passes `NULL` or a value with
    // its own quotes, such as `'640x480'`; the other texts are quoted here. The fixed old
    // thumbnail path lets a test see whether the row got a new image.
    void add_record(const std::string& id, const std::string& path, std::int64_t duration,
                    const std::string& resolution, const std::string& media_type = "video", int custom = 0) {
        sql("INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, resolution, media_type, "
            "custom_thumbnail) VALUES ('" +
            id + "', 't', " + std::to_string(duration) + ", '/old.webp', '" + path +
            "', '2024-01-01T00:00:00+00:00', " + resolution + ", '" + media_type + "', " + std::to_string(custom) +
            ")");
    }
    std::string args(const std::string& id, bool quad = false) const {
        return Json{{"videoId", id}, {"useQuadThumbnail", quad}, {"ffmpegPath", tools.ffmpeg_path()}}.dump();
    }
    // A NULL joined with `||` makes the whole result NULL, so a missing resolution is spelt out as
    // `NULL`; an empty one leaves nothing between the bars, as in `31||/old.webp|0`.
    std::string row(const std::string& id) {
        return column(
            "SELECT duration || '|' || IFNULL(resolution, 'NULL') || '|' || thumbnail_url || '|' || "
            "custom_thumbnail FROM videos WHERE id = '" +
            id + "'");
    }
    // The first option of each ffprobe run ("format=duration", ...).
    std::vector<std::string> probes_run() const {
        std::vector<std::string> asked;
        for (const auto& run : tools.runs("ffprobe"))
            for (std::size_t i = 0; i + 1 < run.size(); ++i)
                if (run[i] == "-show_entries") asked.push_back(run[i + 1]);
        return asked;
    }

    // The answer line of a run, after what the command narrates.
    static std::string answer_of(const test::ChildRun& run) { return run.output.substr(run.output.rfind('\n') + 1); }

    test::FakeTools tools;
};

// A record without duration or resolution gets both from the probes, 95.2 s being stored as 95,
// and the new image clears its custom mark from 1 to 0. The duration is probed before the key
// frames because the windows to search depend on it.
TEST_F(ProbeCommands, RegenerateReplacesTheImageAndStoresWhatTheProbesFound) {
    add_record("v", "/media/v.mp4", 0, "NULL", "video", 1);
    tools.answer("duration.out", "95.2\n");
    tools.answer("resolution.out", "1920x1080\n");
    tools.answer("keyframes.out", "10,K\n30,K\n50,K\n70,K\n");
    const std::string thumbnail = (thumbnails() / "v.webp").string();
    EXPECT_EQ(invoke("regenerate_thumbnail", args("v", true)), "OK " + Json(thumbnail).dump());
    EXPECT_EQ(host.console.take_out(),
              "Regenerating thumbnail for video_id: v, use_quad (forced): true\n"
              "Calling scanner::generate_thumbnail_with_mode with use_quad: true...\n"
              "Thumbnail generation: use_quad = true, size = 480x272, q = 70\n"
              "Thumbnail generated successfully.\n");
    EXPECT_EQ(row("v"), "95|1920x1080|" + thumbnail + "|0");
    EXPECT_EQ(probes_run(),
              (std::vector<std::string>{"format=duration", "stream=width,height", "packet=pts_time,flags"}));
    EXPECT_TRUE(fs::file_size(thumbnail) > 0);
}

// Each failing probe leaves its stored value alone: a non-zero exit for the duration, an empty
// output for the resolution. The four search windows last ten seconds around each fifth of the
// duration: for 120 s these are 24, 48, 72 and 96, less 5 each, which gives starts of 19, 43, 67
// and 91.
TEST_F(ProbeCommands, RegenerateKeepsStoredValuesWhereProbesFail) {
    add_record("v", "/media/v.mp4", 120, "'640x480'");
    add_record("a", "/media/a.mp3", 30, "''", "audio");
    tools.answer("duration.code", "1");
    tools.answer("resolution.out", "");
    EXPECT_TRUE(invoke("regenerate_thumbnail", args("v", true)).starts_with("OK "));
    EXPECT_EQ(row("v"), "120|640x480|" + (thumbnails() / "v.webp").string() + "|0");
    // The stored 120 s chose the key-frame windows.
    EXPECT_EQ(tools.runs("ffprobe").back()[3], "19.00%+10.00,43.00%+10.00,67.00%+10.00,91.00%+10.00");

    // An audio record's resolution is not probed; its file goes to ffmpeg all
    // the same, and a failed run is the answer while the new duration stays.
    tools.answer("duration.code", "0");
    tools.answer("duration.out", "31");
    tools.answer("ffmpeg.code", "1");
    tools.answer("ffmpeg.err", "no video stream\n");
    // The count before and after shows one further run, the duration probe; a resolution probe
    // would make it two.
    const auto before = tools.runs("ffprobe").size();
    EXPECT_EQ(invoke("regenerate_thumbnail", args("a")), "ERR FFmpeg error: no video stream\n");
    EXPECT_EQ(tools.runs("ffprobe").size(), before + 1);
    // The probed 31 is kept although ffmpeg failed, while the thumbnail path is still the old one.
    EXPECT_EQ(row("a"), "31||/old.webp|0");
}

TEST_F(ProbeCommands, RegenerateRefusals) {
    // A real row under this id makes sure that the refusal comes from the id and not from a
    // missing record.
    add_record("../escape", "/media/v.mp4", 10, "''");
    // With the folder gone, the check at the end shows that a refused command does not even create
    // it.
    fs::remove_all(thumbnails());
    const std::string without_ffmpeg = R"({"videoId":"v","useQuadThumbnail":false})";
    // No record `v` exists here, so this answer shows that the ffmpeg path is checked before the
    // row is looked up.
    EXPECT_EQ(invoke("regenerate_thumbnail", without_ffmpeg), "ERR ffmpeg_path required");
    EXPECT_EQ(invoke("regenerate_thumbnail", args("none")), "ERR Query returned no rows");
    EXPECT_EQ(invoke("regenerate_thumbnail", args("../escape")),
              "ERR Invalid video id: it cannot name a thumbnail file");
    EXPECT_EQ(invoke("regenerate_thumbnail", R"({"videoId":"v"})"),
              "ERR invalid args `useQuadThumbnail` for command `regenerate_thumbnail`: command regenerate_thumbnail "
              "missing required key useQuadThumbnail");
    EXPECT_FALSE(fs::exists(thumbnails()));
    EXPECT_TRUE(tools.runs("ffprobe").empty());
    EXPECT_TRUE(tools.runs("ffmpeg").empty());
}

// A bulk regeneration is the one-record command for each id in turn: the
// same answers, rows, files and lines, whatever order its runs end in.
TEST_F(ProbeCommands, ABatchSettlesEachRecordAsItsOwnCommandWould) {
    // Both rounds must start from the same rows, and the first round changes them.
    const auto add_records = [&] {
        sql("DELETE FROM videos");
        add_record("a", "/media/a.mp4", 0, "NULL", "video", 1);
        add_record("b", "/media/b.mp4", 120, "'640x480'");
        add_record("song", "/media/song.mp3", 30, "''", "audio");
        add_record("c", "/media/c.mp4", 9, "''");
        add_record("d", "/media/d.mp4", 3, "''");
        add_record("../escape", "/media/e.mp4", 10, "''");
    };
    add_records();
    tools.answer("a.mp4.duration.out", "95.2\n");
    tools.answer("b.mp4.duration.code", "1");
    tools.answer("duration.out", "31\n");
    tools.answer("resolution.out", "1920x1080\n");
    tools.answer("keyframes.out", "10,K\n30,K\n50,K\n70,K\n");
    tools.answer("song.mp3.ffmpeg.code", "1");
    tools.answer("song.mp3.ffmpeg.err", "no video stream\n");
    tools.answer("c.mp4.ffmpeg.code", "1");
    // The list mixes good records with a missing one, a bad id, two whose ffmpeg fails and `a` a
    // second time, so each outcome has to stay at its place in the list.
    const std::vector<std::string> ids{"a", "none", "song", "b", "a", "../escape", "c", "d"};

    // The first round runs the ids one by one; its answers, console lines, rows and file names are
    // the reference for the batch.
    std::vector<std::string> answers;
    for (const auto& id : ids) {
        const auto single = Json{{"videoId", id}, {"useQuadThumbnail", true}, {"ffmpegPath", tools.ffmpeg_path()}};
        answers.push_back(invoke("regenerate_thumbnail", single.dump()));
    }
    const std::string lines = host.console.take_out();
    const std::string rows = column(
        "SELECT id || '|' || duration || '|' || resolution || '|' || thumbnail_url || '|' || "
        "custom_thumbnail FROM videos ORDER BY id");
    const std::string files = names_in(thumbnails());
    // Two empty folders would compare equal later and prove nothing.
    ASSERT_NE(files, "");

    add_records();
    // Images of the first round must go, or they would hide those the batch failed to make. The
    // delays set below are 0.1 s times the distance of the letter from `e`: 0.4 s for a, down to
    // 0.1 s for d.
    fs::remove_all(thumbnails());
    // Runs that end in the reverse order of their start.
    for (const char* name : {"a", "b", "c", "d"})
        tools.answer(std::string(name) + ".mp4.ffmpeg.sh", test::slow_run(0.1 * ('e' - name[0])));
    const Json batch = {{"videoIds", ids}, {"useQuadThumbnail", true}, {"ffmpegPath", tools.ffmpeg_path()}};
    const Json outcomes = invoke_ok("regenerate_thumbnails", batch.dump());
    // The runs overlap, yet the lines must come out in the order of the ids and unmixed.
    EXPECT_EQ(host.console.take_out(), lines);
    ASSERT_EQ(outcomes.size(), ids.size());
    ASSERT_EQ(host.events.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Json& outcome = outcomes[i];
        EXPECT_EQ(outcome["videoId"], ids[i]);
        // The batch reports path and error under separate keys; this rebuilds the text of the
        // single command, in which the path is a quoted JSON string.
        EXPECT_EQ(
            outcome["error"].is_null() ? "OK " + outcome["path"].dump() : "ERR " + outcome["error"].get<std::string>(),
            answers[i]);
        // Each record is told to the page as it is settled, in the same form.
        EXPECT_EQ(host.events[i].first, "thumbnail-regenerated");
        EXPECT_EQ(Json::parse(host.events[i].second), outcome);
    }
    EXPECT_EQ(column("SELECT id || '|' || duration || '|' || resolution || '|' || thumbnail_url || '|' || "
                     "custom_thumbnail FROM videos ORDER BY id"),
              rows);
    EXPECT_EQ(names_in(thumbnails()), files);
    // This is how many slow runs were active together. More than the slots would break the limit;
    // with two or more slots, a peak of 1 would mean that the batch ran its tools one by one.
    const int peak = tools.peak_of_slow_runs();
    EXPECT_LE(peak, static_cast<int>(tool_run_slots()));
    if (tool_run_slots() > 1) {
        EXPECT_GE(peak, 2);
    }
}

TEST_F(ProbeCommands, AHungToolHoldsOneSlotOfABatch) {
    // With a single slot the waiting run would hold it and the others could not start, so what it
    // waits for could not happen.
    if (tool_run_slots() < 2) GTEST_SKIP() << "one core: one slot";
    std::vector<std::string> ids;
    for (const char* id : {"stuck", "b", "c", "d"}) {
        add_record(id, fmt::format("/media/{}.mp4", id), 10, "''");
        ids.push_back(id);
    }
    // The first record's ffmpeg waits until every other record's ffmpeg has run.
    tools.answer("stuck.mp4.ffmpeg.sh", test::waits_for_ffmpeg_runs("stuck.mp4", 4));
    const Json batch = {{"videoIds", ids}, {"useQuadThumbnail", false}, {"ffmpegPath", tools.ffmpeg_path()}};
    const Json outcomes = invoke_ok("regenerate_thumbnails", batch.dump());
    for (const auto& outcome : outcomes) EXPECT_TRUE(outcome["error"].is_null()) << outcome.dump();
}

// While a record's tools run, the library is free for the user's other
// commands; a record relinked meanwhile is made from its new file on its turn.
TEST_F(ProbeCommands, ABatchLeavesTheLibraryFreeWhileItsToolsRun) {
    add_record("a", "/media/a.mp4", 10, "''");
    add_record("b", "/media/b.mp4", 10, "''");
    // b's first ffmpeg waits (up to a minute, then fails) for the test's word.
    tools.answer("b.mp4.ffmpeg.sh", R"sh(for _ in $(seq 600); do
  [ -f "${0%/*}/go" ] && exit 0
  sleep 0.1
done
echo 1 > "${0%/*}/b.mp4.ffmpeg.code"
)sh");
    const Json batch = {{"videoIds", {"a", "b"}}, {"useQuadThumbnail", false}, {"ffmpegPath", tools.ffmpeg_path()}};
    Json outcomes;
    // The command blocks its caller until the batch is done, so it runs on a thread of its own
    // while the test acts as the user.
    std::thread run([&] { outcomes = invoke_ok("regenerate_thumbnails", batch.dump()); });
    // The image of a shows that the batch is under way and past that record's ffmpeg run, while b
    // cannot finish before the test lets it.
    EXPECT_TRUE(test::wait_for_state([&] { return fs::exists(thumbnails() / "a.webp"); }));
    sql("UPDATE videos SET video_url = '/media/b2.mp4' WHERE id = 'b'");
    tools.answer("go", "");
    // The thread writes `outcomes`, so it may be read only after the join.
    run.join();

    for (const auto& outcome : outcomes) EXPECT_TRUE(outcome["error"].is_null()) << outcome.dump();
    const auto ffmpeg_runs = tools.runs("ffmpeg");
    ASSERT_FALSE(ffmpeg_runs.empty());
    // The last run has to name the new file: b was made from it after its path changed.
    EXPECT_NE(std::ranges::find(ffmpeg_runs.back(), "/media/b2.mp4"), ffmpeg_runs.back().end());
    EXPECT_EQ(names_in(thumbnails()), "a.webp,b.webp");  // the image of the old file was dropped
}

TEST_F(ProbeCommands, BatchRefusals) {
    add_record("v", "/media/v.mp4", 10, "''");
    EXPECT_EQ(invoke("regenerate_thumbnails", R"({"useQuadThumbnail":false})"),
              "ERR invalid args `videoIds` for command `regenerate_thumbnails`: command regenerate_thumbnails missing "
              "required key videoIds");
    EXPECT_EQ(invoke("regenerate_thumbnails", R"({"videoIds":[],"useQuadThumbnail":false})"), "OK []");
    // A missing ffmpeg path is reported for each record, repeated ones too, and does not fail the
    // whole command.
    EXPECT_EQ(invoke("regenerate_thumbnails", R"({"videoIds":["v","v"],"useQuadThumbnail":false})"),
              R"(OK [{"videoId":"v","path":null,"error":"ffmpeg_path required"},)"
              R"({"videoId":"v","path":null,"error":"ffmpeg_path required"}])");
    EXPECT_TRUE(tools.runs("ffprobe").empty());
    EXPECT_EQ(row("v"), "10||/old.webp|0");
}

TEST_F(ProbeCommands, RefreshStoresOnlyWhatChanged) {
    add_record("zero", "/media/zero.mp4", 0, "''");
    add_record("same", "/media/same.mp4", 60, "'1280x720'");
    add_record("song", "/media/song.mp3", 0, "''", "audio");
    add_record("loud", "/media/loud.mp3", 5, "''", "Audio");
    add_record("old", "/media/old.mp4", 7, "NULL");
    add_record("gone", "/media/gone.mp4", 42, "'320x240'");
    tools.answer("zero.mp4.duration.out", "95.0\n");
    tools.answer("zero.mp4.resolution.out", "1920x1080\n");
    tools.answer("same.mp4.duration.out", "60.4\n");
    tools.answer("same.mp4.resolution.out", "1280x720\n");
    tools.answer("song.mp3.duration.out", "180\n");
    tools.answer("loud.mp3.duration.out", "0.4\n");
    tools.answer("loud.mp3.resolution.out", "stereo\n");
    tools.answer("old.mp4.duration.out", "7\n");
    tools.answer("old.mp4.resolution.out", "640x360x\n");
    tools.answer("gone.mp4.duration.code", "1");
    tools.answer("gone.mp4.resolution.code", "1");
    const struct {
        const char* id;
        const char* answer;
        const char* row;
    } cases[] = {
        {"zero", R"([95,"1920x1080"])", "95|1920x1080"},
        {"same", R"([60,"1280x720"])", "60|1280x720"},
        {"song", R"([180,""])", "180|"},
        {"loud", R"([5,""])", "5|"},  // not exactly "audio": probed, but "stereo" has no x
        {"old", R"([7,"640x360"])", "7|640x360"},
        {"gone", R"([42,"320x240"])", "42|320x240"},
    };
    for (const auto& c : cases) {
        const auto arguments = Json{{"videoId", c.id}, {"ffmpegPath", tools.ffmpeg_path()}}.dump();
        EXPECT_EQ(invoke("refresh_video_metadata", arguments), std::string("OK ") + c.answer) << c.id;
        EXPECT_EQ(column(std::string("SELECT duration || '|' || resolution FROM videos WHERE id = '") + c.id + "'"),
                  c.row)
            << c.id;
    }
    // The path is the last argument of a probe. One run for the song means that its duration was
    // probed and its resolution was not.
    std::size_t song_probes = 0;
    for (const auto& run : tools.runs("ffprobe")) song_probes += run.back() == "/media/song.mp3";
    EXPECT_EQ(song_probes, 1u);
    EXPECT_EQ(invoke("refresh_video_metadata", R"({"videoId":"zero"})"), "ERR ffmpeg_path required");
    EXPECT_EQ(invoke("refresh_video_metadata", Json{{"videoId", "none"}, {"ffmpegPath", tools.ffmpeg_path()}}.dump()),
              "ERR Query returned no rows");
}

// In each failing case the answer is an empty name and not an error: a failed run, a path that is
// not absolute, no configured ffmpeg. A codec that is found comes back in lower case.
TEST_F(ProbeCommands, ProbeFileCodecNeverRejects) {
    const auto with_tools = [&](const std::string& path) {
        return Json{{"path", path}, {"ffmpegPath", tools.ffmpeg_path()}}.dump();
    };
    tools.answer("h265.mkv.codec.out", "HEVC\n");
    tools.answer("broken.mkv.codec.code", "1");
    EXPECT_EQ(invoke("probe_file_codec", with_tools("/media/h265.mkv")), R"(OK "hevc")");
    EXPECT_EQ(invoke("probe_file_codec", with_tools("/media/broken.mkv")), R"(OK "")");
    EXPECT_EQ(invoke("probe_file_codec", with_tools("relative.mkv")), R"(OK "")");
    EXPECT_EQ(invoke("probe_file_codec", R"({"path":"/media/h265.mkv","ffmpegPath":null})"), R"(OK "")");
}

// A configured path holding a NUL names no tool: every command runs as with a
// path to a missing ffmpeg, never with the tools on PATH (the empty setting)
// nor with those beside the path cut at the NUL.
TEST_F(ProbeCommands, AToolPathHoldingNulNamesNoTool) {
    const fs::path clip = media() / "clip.mp4";
    write_file(clip, "video");
    // These stored values differ from the 95 and 640x480 the scripted tools would report, so a run
    // of them would show in the refreshed answer.
    add_record("v", clip.string(), 60, "'1x1'");
    tools.answer("codec.out", "hevc\n");
    tools.answer("duration.out", "95\n");
    tools.answer("resolution.out", "640x480\n");
    const fs::path tool_folder = fs::path(tools.ffmpeg_path()).parent_path();
    test::ChildOptions tools_on_path;
    // The commands run in a child process with this PATH. The scripted tools stand first on it, so
    // a fall-back to a bare `ffprobe` would find them and leave a trace.
    tools_on_path.environment = {"PATH=" + tool_folder.string() + ":/usr/bin:/bin"};
    const std::string missing = "Failed to execute ffmpeg: No such file or directory (os error 2)";
    // The lengths are given because a plain literal would end at the NUL: `/nonexistent/ffmpeg` is
    // 19 bytes, and 21 with the NUL and the `x`. The second path would name the scripted ffmpeg if
    // it were cut there.
    for (const std::string& ffmpeg :
         {std::string("/nonexistent/ffmpeg\0x", 21), tools.ffmpeg_path() + std::string("\0x", 2)}) {
        const struct {
            std::string command;
            Json args;
            std::string answer;
        } cases[] = {
            {"probe_file_codec", {{"path", clip.string()}, {"ffmpegPath", ffmpeg}}, R"(OK "")"},
            {"refresh_video_metadata", {{"videoId", "v"}, {"ffmpegPath", ffmpeg}}, R"(OK [60,"1x1"])"},
            {"regenerate_thumbnail",
             {{"videoId", "v"}, {"useQuadThumbnail", false}, {"ffmpegPath", ffmpeg}},
             "ERR " + missing},
            {"regenerate_thumbnails",
             {{"videoIds", {"v"}}, {"useQuadThumbnail", false}, {"ffmpegPath", ffmpeg}},
             R"(OK [{"videoId":"v","path":null,"error":")" + missing + R"("}])"},
            {"relink_video", {{"videoId", "v"}, {"newPath", clip.string()}, {"ffmpegPath", ffmpeg}}, "OK null"},
        };
        for (const auto& c : cases)
            EXPECT_EQ(answer_of(test::run_invoke(data(), c.command, c.args.dump(), tools_on_path)), c.answer)
                << c.command;
    }
    write_file(media() / "new.mp4", "video");
    const auto added = test::run_invoke(data(), "add_video_files",
                                        Json{{"paths", {(media() / "new.mp4").string()}},
                                             {"useQuadThumbnail", false},
                                             {"ffmpegPath", std::string("/nonexistent/ffmpeg\0x", 21)},
                                             {"hevcSupported", false}}
                                            .dump(),
                                        tools_on_path);
    EXPECT_TRUE(answer_of(added).ends_with(R"(],[],[],[],["new"]])")) << added.output;
    // The file is still added, with duration 0 and an empty resolution in place of probed values.
    EXPECT_EQ(column("SELECT duration || '|' || resolution FROM videos WHERE title = 'new'"), "0|");
    EXPECT_TRUE(tools.runs("ffprobe").empty());
    EXPECT_TRUE(tools.runs("ffmpeg").empty());
}

TEST_F(ProbeCommands, ValidateFfmpegPathAnswersTheFirstLine) {
    // Writes a shell script and returns the command's arguments for it; without the owner's right
    // to execute, starting it would be refused.
    const auto program = [&](const std::string& name, const std::string& body) {
        const fs::path path = outside.path() / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return Json{{"path", path.string()}}.dump();
    };
    // CR LF ends the first line and is dropped whole. In the `no-newline` case `v\r` has no LF
    // after it, so its CR counts as text, and what goes to stderr is left out. The `silent` case
    // shows that a non-zero exit is no error.
    EXPECT_EQ(invoke("validate_ffmpeg_path", program("two-lines", R"(printf 'ffmpeg version 5.1\r\nbuilt\n')")),
              R"(OK "ffmpeg version 5.1")");
    EXPECT_EQ(invoke("validate_ffmpeg_path", program("silent", "exit 1")), R"(OK "")");
    EXPECT_EQ(invoke("validate_ffmpeg_path", program("no-newline", R"(printf 'v\r'; echo oops >&2)")), R"(OK "v\r")");
    EXPECT_EQ(invoke("validate_ffmpeg_path", Json{{"path", (outside.path() / "missing").string()}}.dump()),
              "ERR No such file or directory (os error 2)");
    // Each of the four calls ran as one task of the host, the failed one included.
    EXPECT_EQ(host.tasks_run, 4);
}

}  // namespace
}  // namespace rk
