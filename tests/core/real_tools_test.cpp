// The probes, the thumbnail generator and the ffmpeg check with the real
// ffprobe / ffmpeg on clips made for the test.
#include <gtest/gtest.h>

#include <fstream>

#include "media_fixtures.hpp"
#include "scanner/probes.hpp"
#include "scanner/thumbnails.hpp"
#include "scanner/tools.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class RealTools : public ::testing::Test {
protected:
    // Reads at most `bytes` bytes. A shorter file gives just what it holds, through gcount, and
    // one that cannot be opened gives an empty string.
    static std::string head(const fs::path& path, std::size_t bytes) {
        std::ifstream file(path, std::ios::binary);
        std::string text(bytes, '\0');
        file.read(text.data(), static_cast<std::streamsize>(bytes));
        text.resize(static_cast<std::size_t>(file.gcount()));
        return text;
    }
    static bool is_webp(const fs::path& path) {
        const std::string start = head(path, 12);
        // A WebP file starts with "RIFF", four bytes of size, then "WEBP". The length is tested
        // first because substr(8) throws on a string shorter than 8.
        return start.size() == 12 && start.starts_with("RIFF") && start.substr(8) == "WEBP";
    }

    test::TempDir dir;
    const std::optional<std::string> ffmpeg{test::kRealFfmpeg};
};

TEST_F(RealTools, ProbeClips) {
    const auto h264 = test::make_video(dir.path() / "h264 clip.mp4", 10);
    const auto hevc = test::make_video(dir.path() / "hevc.mkv", 2, "libx265");
    const auto rotated = (dir.path() / "rotated.mp4").string();
    // Copies the stream without encoding it again, so the stored frames stay 320x240; the
    // resolution expected below is that stored size, not 240x320.
    test::run_real_ffmpeg({"-i", h264, "-c", "copy", "-metadata:s:v:0", "rotate=90", rotated});
    const auto audio = test::make_audio(dir.path() / "tone.mp3", 3);
    const auto garbage = (dir.path() / "garbage.mp4").string();
    std::ofstream(garbage) << "this is not a video";

    EXPECT_EQ(get_video_codec(h264, ffmpeg), "h264");
    EXPECT_EQ(get_video_codec(hevc, ffmpeg), "hevc");
    // A sound file has no video stream, so codec and resolution come back empty without an error,
    // while its duration is still read from the container. Garbage makes ffprobe itself fail,
    // which duration and resolution report as errors.
    EXPECT_EQ(get_video_codec(audio, ffmpeg), std::nullopt);
    EXPECT_EQ(get_video_codec(garbage, ffmpeg), std::nullopt);

    EXPECT_EQ(get_duration(h264, ffmpeg), 10);
    EXPECT_EQ(get_duration(audio, ffmpeg), 3);
    EXPECT_TRUE(get_duration(garbage, ffmpeg).error().starts_with("ffprobe exited with error: "));

    EXPECT_EQ(get_resolution(h264, ffmpeg), "320x240");
    EXPECT_EQ(get_resolution(rotated, ffmpeg), "320x240");
    EXPECT_EQ(get_resolution(audio, ffmpeg), "");
    EXPECT_TRUE(get_resolution(garbage, ffmpeg).error().starts_with("ffprobe resolution error: "));

    const auto keyframes = find_keyframes(h264, ffmpeg, 10);
    // A duration of 10 gives four windows of 2.5 seconds, and each should add at least one key
    // frame.
    EXPECT_GE(keyframes.size(), 4u);
    EXPECT_TRUE(std::ranges::is_sorted(keyframes));
}

TEST_F(RealTools, MakeWebPThumbnailsAndKeepTheOldOneOnFailure) {
    const auto clip = test::make_video(dir.path() / "clip.mp4", 10);
    const auto garbage = (dir.path() / "garbage.mp4").string();
    std::ofstream(garbage) << "this is not a video";
    const fs::path single = dir.path() / "single.webp";
    const fs::path quad = dir.path() / "quad.webp";
    const fs::path short_quad = dir.path() / "short.webp";

    // The last run asks for the four-picture form with a duration of only 3, though the clip lasts
    // 10 seconds.
    const struct {
        fs::path image;
        std::int64_t duration;
        bool quad;
    } runs[] = {{single, 10, false}, {quad, 10, true}, {short_quad, 3, true}};
    for (const auto& run : runs) {
        const auto made = make_thumbnail_with_mode(clip, run.image, run.duration, run.quad, ffmpeg, kLowThumbnails);
        ASSERT_TRUE(made.has_value()) << made.error();
        EXPECT_TRUE(is_webp(run.image)) << run.image;
    }

    // Up to 1 MiB of the good thumbnail is kept, to show that the failed run onto the same path
    // leaves it as it was.
    const std::string before = head(single, 1 << 20);
    const auto failed = make_thumbnail_with_mode(garbage, single, 10, false, ffmpeg, kLowThumbnails);
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().starts_with("FFmpeg error: ")) << failed.error();
    // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents, as
    // EXPECT_EQ would.
    EXPECT_TRUE(head(single, 1 << 20) == before);
    std::size_t files = 0;
    // Adds 1 for each .webp entry. The three good runs account for 3, so a partial image left
    // behind by the failed run under that extension would show up as a fourth.
    for (const auto& entry : fs::directory_iterator(dir.path())) files += entry.path().extension() == ".webp";
    EXPECT_EQ(files, 3u);
}

TEST_F(RealTools, ValidateTheFfmpegPath) {
    const auto version = validate_ffmpeg_path(test::kRealFfmpeg);
    ASSERT_TRUE(version.has_value()) << version.error();
    EXPECT_TRUE(version->starts_with("ffmpeg version ")) << *version;
    // ffmpeg prints several lines about its version, and the answer must hold no line break.
    EXPECT_EQ(version->find('\n'), std::string::npos);
}

}  // namespace
}  // namespace rk
