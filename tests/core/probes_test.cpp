// The ffprobe runs: their argument lists and how their output is read,
// against the stand-in tools.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fake_tools.hpp"
#include "scanner/probes.hpp"

namespace rk {
namespace {

using Args = std::vector<std::string>;
constexpr const char* kClip = "/media/My Clip.mp4";

class Probes : public ::testing::Test {
protected:
    test::FakeTools tools;
    // Must stay below tools: members are built in declaration order and this initialiser calls
    // tools.ffmpeg_path().
    std::optional<std::string> ffmpeg{tools.ffmpeg_path()};
};

TEST_F(Probes, RunFfprobeWithTheirArgumentLists) {
    tools.answer("keyframes.out", "1.000000,K_\n");
    (void)get_video_codec(kClip, ffmpeg);
    (void)get_duration(kClip, ffmpeg);
    (void)get_resolution(kClip, ffmpeg);
    (void)find_keyframes(kClip, ffmpeg, 100);
    // One list for each run, in the order of the four calls above. The last one carries the
    // windows for the duration of 100 passed to find_keyframes: they start at 15, 35, 55 and 75
    // seconds and are 10 seconds long.
    const std::vector<Args> expected = {
        {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name", "-of",
         "default=noprint_wrappers=1:nokey=1", kClip},
        {"-v", "error", "-show_entries", "format=duration", "-of", "default=noprint_wrappers=1:nokey=1", kClip},
        {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=s=x:p=0", kClip},
        {"-v", "error", "-read_intervals", "15.00%+10.00,35.00%+10.00,55.00%+10.00,75.00%+10.00", "-select_streams",
         "v:0", "-show_entries", "packet=pts_time,flags", "-of", "csv=p=0", kClip},
    };
    EXPECT_EQ(tools.runs("ffprobe"), expected);
}

TEST_F(Probes, ReadTheCodec) {
    // Surrounding blanks and line ends are trimmed and the name is lower-cased. Empty output means
    // no codec, and so does a failing exit code, even when the output holds a usable name.
    const struct {
        const char* out;
        const char* code;
        std::optional<std::string> codec;
    } cases[] = {
        {"H264\n", "0", "h264"},       {" HEVC \r\n", "0", "hevc"},      {"", "0", std::nullopt},
        {"h264\n", "1", std::nullopt}, {"\xC4\xB0\n", "0", "i\xCC\x87"},  // full lower-case mapping
    };
    for (const auto& c : cases) {
        tools.answer("codec.out", c.out);
        // Set on each pass, "0" included, so that the failing row's code does not carry over into
        // the row after it.
        tools.answer("codec.code", c.code);
        EXPECT_EQ(get_video_codec(kClip, ffmpeg), c.codec) << c.out;
    }
}

TEST_F(Probes, ReadTheDurationWithTheStrictNumberGrammar) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Fractions are cut toward zero, so -3.7 gives -3. Text outside the grammar gives 0: a lone
    // ".", an exponent without digits as in "1e", hex, a decimal comma or an inner space.
    // Infinities and values beyond 64 bits stop at the nearest limit, so 9223372036854775808 gives
    // kMax, while NaN gives 0.
    const struct {
        const char* out;
        std::int64_t seconds;
    } cases[] = {
        {"5025.233000\n", 5025},
        {"0.999", 0},
        {"N/A\n", 0},
        {"", 0},
        {"12.9", 12},
        {"-3.7", -3},
        {"+5", 5},
        {".5", 0},
        {"5.", 5},
        {"1e3", 1000},
        {"2E+1", 20},
        {"1e", 0},
        {".", 0},
        {"0x10", 0},
        {"1,5", 0},
        {"nan", 0},
        {"-NaN", 0},
        {"inf", kMax},
        {"-Infinity", kMin},
        {"1e400", kMax},
        {"-1e400", kMin},
        {"1e-400", 0},
        {"9223372036854775807", kMax},
        {"9223372036854775808", kMax},
        {"-9223372036854775808", kMin},
        {"  42.1 \n", 42},
        {"4 2", 0},
    };
    for (const auto& c : cases) {
        tools.answer("duration.out", c.out);
        const auto duration = get_duration(kClip, ffmpeg);
        // Unreadable output still counts as an answer of 0, not as an error; the check also has to
        // come before the dereference below.
        ASSERT_TRUE(duration.has_value()) << c.out;
        EXPECT_EQ(*duration, c.seconds) << c.out;
    }
}

TEST_F(Probes, ReadTheResolution) {
    // Only digits around a lower-case "x" count. One trailing "x" is dropped, while a lone width
    // or an upper-case "X" gives an empty string.
    const struct {
        const char* out;
        const char* resolution;
    } cases[] = {
        {"1920x1080\n", "1920x1080"},
        {"1080x1920x\n", "1080x1920"},  // a rotated stream
        {"", ""},
        {"1920\n", ""},
        {"1920X1080", ""},
    };
    for (const auto& c : cases) {
        tools.answer("resolution.out", c.out);
        // The fallback text matches no row, so an error cannot pass for the empty answer.
        EXPECT_EQ(get_resolution(kClip, ffmpeg).value_or("<error>"), c.resolution) << c.out;
    }
}

TEST_F(Probes, FailedRunsAnswerTheirMessages) {
    tools.answer("duration.code", "1");
    tools.answer("duration.err", "broken file\n");
    // Usable output next to a failing exit code: the code must win, and likewise for the key
    // frames below.
    tools.answer("duration.out", "12");
    tools.answer("resolution.code", "2");
    tools.answer("resolution.err", "no \xff stream\n");
    tools.answer("keyframes.code", "1");
    tools.answer("keyframes.out", "1.0,K_\n");
    EXPECT_EQ(get_duration(kClip, ffmpeg).error(), "ffprobe exited with error: broken file\n");
    // The byte \xff is not valid UTF-8 and comes out as the replacement character U+FFFD.
    EXPECT_EQ(get_resolution(kClip, ffmpeg).error(), "ffprobe resolution error: no \xEF\xBF\xBD stream\n");
    EXPECT_TRUE(find_keyframes(kClip, ffmpeg, 100).empty());

    // A path holding a NUL names no tool, not even the one beside the path cut there.
    for (const std::optional<std::string> missing :
         {std::string("/nonexistent-folder/ffmpeg"), tools.ffmpeg_path() + std::string("\0x", 2)}) {
        EXPECT_EQ(get_duration(kClip, missing).error(),
                  "Failed to execute ffprobe: No such file or directory (os error 2)");
        EXPECT_EQ(get_resolution(kClip, missing).error(),
                  "Failed to execute ffprobe: No such file or directory (os error 2)");
        EXPECT_FALSE(get_video_codec(kClip, missing).has_value());
        EXPECT_TRUE(find_keyframes(kClip, missing, 100).empty());
    }
    EXPECT_EQ(tools.runs("ffprobe").size(), 3u);  // the three runs of the first block
}

TEST_F(Probes, RunNothingWithoutAnFfmpegPathOrForAPathThatIsNotAbsolute) {
    EXPECT_FALSE(get_video_codec(kClip, std::nullopt).has_value());
    // A missing ffmpeg path is not an error here: duration and resolution answer 0 and an empty
    // string. An unusable media path further down gives "Invalid path" instead.
    EXPECT_EQ(get_duration(kClip, std::nullopt), 0);
    EXPECT_EQ(get_resolution(kClip, std::nullopt), "");
    EXPECT_TRUE(find_keyframes(kClip, std::nullopt, 100).empty());
    EXPECT_TRUE(find_keyframes(kClip, ffmpeg, 0).empty());
    // A relative path, two forms that ffprobe would read as a protocol or an address, and an
    // absolute path that is refused for its invalid UTF-8.
    for (const std::string path : {"clip.mp4", "concat:/a.mp4|/b.mp4", "http://example.invalid/a.mp4", "/m/\xff.mp4"}) {
        EXPECT_FALSE(get_video_codec(path, ffmpeg).has_value()) << path;
        EXPECT_EQ(get_duration(path, ffmpeg).error(), "Invalid path") << path;
        EXPECT_EQ(get_resolution(path, ffmpeg).error(), "Invalid path") << path;
        EXPECT_TRUE(find_keyframes(path, ffmpeg, 100).empty()) << path;
    }
    // The empty answers above could also come from a run that failed, so this is what proves that
    // nothing was started.
    EXPECT_TRUE(tools.runs("ffprobe").empty());
}

TEST(ProbeText, KeyframeWindowsFollowTheDuration) {
    // The expected windows are centred on 20, 40, 60 and 80 percent of the duration and last a
    // quarter of it, held between 2 and 10 seconds; a start below zero becomes zero. For 15 the
    // length is 3.75 and the first start is 3 - 1.875 = 1.125, printed as 1.12.
    const struct {
        std::int64_t duration;
        const char* intervals;
    } cases[] = {
        {1, "0.00%+2.00,0.00%+2.00,0.00%+2.00,0.00%+2.00"},
        {15, "1.12%+3.75,4.12%+3.75,7.12%+3.75,10.12%+3.75"},  // exact ties go to the even digit
        {100, "15.00%+10.00,35.00%+10.00,55.00%+10.00,75.00%+10.00"},
        {3600, "715.00%+10.00,1435.00%+10.00,2155.00%+10.00,2875.00%+10.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(probe_text::keyframe_intervals(c.duration), c.intervals) << c.duration;
}

TEST(ProbeText, KeyframeLinesKeepKeyFramesSorted) {
    using Times = std::vector<double>;
    // A line counts when it has a comma, a "K" anywhere in the flags after it, and a finite time
    // of zero or more. Blanks around the time are ignored, so " 2.5 ,_K" is kept, while -1.0, inf,
    // nan and N/A are dropped.
    const struct {
        const char* output;
        Times times;
    } cases[] = {
        {"12.512000,K_\n13.013000,__\nN/A,K_\n", {12.512}},
        {"30.0,K_\r\n10.5,K_\n20.0,K__", {10.5, 20.0, 30.0}},  // last line without a line feed
        {"1.0,K_\n1.0,K_\n", {1.0, 1.0}},                      // repeated windows keep repeats
        {"-1.0,K_\ninf,K_\nnan,K_\n0,K_\nno comma K\n 2.5 ,_K\n", {0.0, 2.5}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(probe_text::parse_keyframe_lines(c.output), c.times) << c.output;
}

}  // namespace
}  // namespace rk
