// regenerate_thumbnail, refresh_video_metadata, probe_file_codec and
// validate_ffmpeg_path through the dispatcher, against the stand-in tools.
#include <gtest/gtest.h>

#include "fake_tools.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class ProbeCommands : public test::LibraryTest {
protected:
    void add_record(const std::string& id, const std::string& path, std::int64_t duration, const std::string& resolution,
                    const std::string& media_type = "video", int custom = 0) {
        sql("INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, resolution, media_type, "
            "custom_thumbnail) VALUES ('" + id + "', 't', " + std::to_string(duration) + ", '/old.webp', '" + path +
            "', '2024-01-01T00:00:00+00:00', " + resolution + ", '" + media_type + "', " + std::to_string(custom) +
            ")");
    }
    std::string args(const std::string& id, bool quad = false) const {
        return Json{{"videoId", id}, {"useQuadThumbnail", quad}, {"ffmpegPath", tools.ffmpeg_path()}}.dump();
    }
    std::string row(const std::string& id) {
        return column("SELECT duration || '|' || IFNULL(resolution, 'NULL') || '|' || thumbnail_url || '|' || "
                      "custom_thumbnail FROM videos WHERE id = '" + id + "'");
    }
    // The first option of each ffprobe run ("format=duration", ...).
    std::vector<std::string> probes_run() const {
        std::vector<std::string> asked;
        for (const auto& run : tools.runs("ffprobe"))
            for (std::size_t i = 0; i + 1 < run.size(); ++i)
                if (run[i] == "-show_entries") asked.push_back(run[i + 1]);
        return asked;
    }

    test::FakeTools tools;
};

TEST_F(ProbeCommands, RegenerateReplacesTheImageAndStoresWhatTheProbesFound) {
    add_record("v", "/media/v.mp4", 0, "NULL", "video", 1);
    tools.answer("duration.out", "95.2\n");
    tools.answer("resolution.out", "1920x1080\n");
    tools.answer("keyframes.out", "10,K\n30,K\n50,K\n70,K\n");
    testing::internal::CaptureStdout();
    const std::string thumbnail = (thumbnails() / "v.webp").string();
    EXPECT_EQ(invoke("regenerate_thumbnail", args("v", true)), "OK " + Json(thumbnail).dump());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Regenerating thumbnail for video_id: v, use_quad (forced): true\n"
              "Calling scanner::generate_thumbnail_with_mode with use_quad: true...\n"
              "Thumbnail generation: use_quad = true, size = 480x272, q = 70\n"
              "Thumbnail generated successfully.\n");
    EXPECT_EQ(row("v"), "95|1920x1080|" + thumbnail + "|0");
    EXPECT_EQ(probes_run(),
              (std::vector<std::string>{"format=duration", "stream=width,height", "packet=pts_time,flags"}));
    EXPECT_TRUE(fs::file_size(thumbnail) > 0);
}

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
    const auto before = tools.runs("ffprobe").size();
    EXPECT_EQ(invoke("regenerate_thumbnail", args("a")), "ERR FFmpeg error: no video stream\n");
    EXPECT_EQ(tools.runs("ffprobe").size(), before + 1);
    EXPECT_EQ(row("a"), "31||/old.webp|0");
}

TEST_F(ProbeCommands, RegenerateRefusals) {
    add_record("../escape", "/media/v.mp4", 10, "''");
    fs::remove_all(thumbnails());
    const std::string without_ffmpeg = R"({"videoId":"v","useQuadThumbnail":false})";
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
    std::size_t song_probes = 0;
    for (const auto& run : tools.runs("ffprobe")) song_probes += run.back() == "/media/song.mp3";
    EXPECT_EQ(song_probes, 1u);
    EXPECT_EQ(invoke("refresh_video_metadata", R"({"videoId":"zero"})"), "ERR ffmpeg_path required");
    EXPECT_EQ(invoke("refresh_video_metadata", Json{{"videoId", "none"}, {"ffmpegPath", tools.ffmpeg_path()}}.dump()),
              "ERR Query returned no rows");
}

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

TEST_F(ProbeCommands, ValidateFfmpegPathAnswersTheFirstLine) {
    const auto program = [&](const std::string& name, const std::string& body) {
        const fs::path path = outside.path() / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return Json{{"path", path.string()}}.dump();
    };
    EXPECT_EQ(invoke("validate_ffmpeg_path", program("two-lines", R"(printf 'ffmpeg version 5.1\r\nbuilt\n')")),
              R"(OK "ffmpeg version 5.1")");
    EXPECT_EQ(invoke("validate_ffmpeg_path", program("silent", "exit 1")), R"(OK "")");
    EXPECT_EQ(invoke("validate_ffmpeg_path", program("no-newline", R"(printf 'v\r'; echo oops >&2)")),
              R"(OK "v\r")");
    EXPECT_EQ(invoke("validate_ffmpeg_path", Json{{"path", (outside.path() / "missing").string()}}.dump()),
              "ERR No such file or directory (os error 2)");
    EXPECT_EQ(host.tasks_run, 4);
}

}  // namespace
}  // namespace rk
