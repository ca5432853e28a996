// The thumbnail generator: its ffmpeg lines and filter graphs, the quad
// seek times, and the file it leaves, against the stand-in tools.
#include <gtest/gtest.h>

#include "fake_tools.hpp"
#include "scanner/thumbnails.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;
// The path is absolute because relative inputs are refused. The tests here never create the file.
constexpr const char* kClip = "/media/clip.mp4";

class Thumbnails : public ::testing::Test {
protected:
    std::string output() const { return (out.path() / "id.webp").string(); }
    // A file that cannot be opened reads as an empty string, so a missing image fails the
    // comparison with known bytes.
    std::string content(const fs::path& path) const {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    std::expected<void, std::string> generate(std::int64_t duration, bool quad,
                                              const ThumbnailSettings& settings = kMidThumbnails) {
        return make_thumbnail_with_mode(kClip, output(), duration, quad, tools.ffmpeg_path(), settings);
    }
    // The one ffmpeg run, with its output argument checked and dropped.
    Args ffmpeg_run() const {
        const auto runs = tools.runs("ffmpeg");
        EXPECT_EQ(runs.size(), 1u);
        // The EXPECT above does not stop the test, and front() on an empty list would be
        // undefined.
        if (runs.empty()) return {};
        Args args = runs.front();
        const fs::path written = args.back();
        EXPECT_EQ(written.parent_path(), out.path());
        EXPECT_TRUE(written.string().ends_with(".webp"));
        // ffmpeg has to write under another name in the same folder; writing straight to output()
        // would destroy the previous image when a run fails.
        EXPECT_NE(written.string(), output());
        args.pop_back();
        return args;
    }
    // Lists every name in the output folder, so that a leftover working file shows up. Directory
    // order is unspecified, which is why callers expect one name at most.
    std::vector<fs::path> files() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(out.path())) found.push_back(entry.path().filename());
        return found;
    }

    test::FakeTools tools;
    test::TempDir out;
};

TEST_F(Thumbnails, SingleFrameLineAndGraph) {
    ASSERT_TRUE(generate(3600, false).has_value());
    // The whole line is compared, order included. In the graph the background covers 480x272 and
    // is cropped and blurred, while the foreground fits inside it, centred. A clip of 1080x1920
    // thus appears 153 pixels wide and 272 high over its own blurred enlargement.
    const Args expected = {
        "-y",
        "-ss",
        "0",
        "-i",
        kClip,
        "-vf",
        "setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709,split=2[bgsrc][fgsrc];"
        "[bgsrc]scale=480:272:force_original_aspect_ratio=increase,crop=480:272,gblur=sigma=18[bg];"
        "[fgsrc]scale=480:272:force_original_aspect_ratio=decrease[fg];[bg][fg]overlay=(W-w)/2:(H-h)/2",
        "-c:v",
        "libwebp",
        "-lossless",
        "0",
        "-q:v",
        "70",
        "-frames:v",
        "1"};
    EXPECT_EQ(ffmpeg_run(), expected);
    // A single frame is taken at 0, so no key frames have to be looked up.
    EXPECT_TRUE(tools.runs("ffprobe").empty());
    EXPECT_EQ(content(output()), test::kTinyWebp);
    EXPECT_EQ(files(), std::vector<fs::path>{"id.webp"});
}

TEST_F(Thumbnails, ShortClipsGetOneFrameInQuadMode) {
    for (const std::int64_t duration : {3, 0, -5}) {
        // Each duration gets its own tools, so that the count of runs starts from zero every time.
        test::FakeTools fresh;
        ASSERT_TRUE(
            make_thumbnail_with_mode(kClip, output(), duration, true, fresh.ffmpeg_path(), kLowThumbnails).has_value());
        const auto runs = fresh.runs("ffmpeg");
        ASSERT_EQ(runs.size(), 1u);
        Args args = runs.front();
        args.pop_back();
        // Without the output there are seven arguments up to the filter graph at index 6, and the
        // six compared below.
        EXPECT_EQ(args.size(), 13u);
        EXPECT_EQ(args[6], thumbnail_args::short_clip(kClip, "", kLowThumbnails)[6]);
        // The line above compares the generator with itself; this literal ties the graph to the
        // size in the low settings.
        EXPECT_NE(args[6].find("scale=320:180:force_original_aspect_ratio=increase"), std::string::npos);
        EXPECT_EQ(Args(args.begin() + 7, args.end()), (Args{"-frames:v", "1", "-f", "webp", "-q:v", "85"}));
        EXPECT_TRUE(fresh.runs("ffprobe").empty());
    }
}

TEST_F(Thumbnails, QuadLineSeeksKeyFramesWithOneGrid) {
    // The key frames come out of order on purpose. Sorted they are 10, 20, 30 and 40, and a list
    // of four is used at indices 1, 1, 2 and 3, which gives the seeks 20, 20, 30 and 40 below.
    tools.answer("keyframes.out", "40.0,K_\n10.0,K_\n20.0,K_\n30.0,K_\n");
    ASSERT_TRUE(generate(100, true).has_value());
    const Args args = ffmpeg_run();
    // One "-y", four inputs of four arguments, the filter option with its graph, and ten output
    // arguments make 29. The slices below rely on that length, so a mismatch stops the test.
    ASSERT_EQ(args.size(), 29u);
    EXPECT_EQ(Args(args.begin(), args.begin() + 17), (Args{"-y", "-ss", "20", "-i", kClip, "-ss", "20", "-i", kClip,
                                                           "-ss", "30", "-i", kClip, "-ss", "40", "-i", kClip}));
    EXPECT_EQ(args[17], "-filter_complex");
    // Each cell is half the picture each way, 240x136 of 480x272. The labels carry the input's
    // number because all four chains share one graph, where a label must be unique.
    const std::string cell0 =
        "[0:v]setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709,split=2[bgsrc0][fgsrc0];"
        "[bgsrc0]scale=240:136:force_original_aspect_ratio=increase,crop=240:136,gblur=sigma=14[bg0];"
        "[fgsrc0]scale=240:136:force_original_aspect_ratio=decrease[fg0];[bg0][fg0]overlay=(W-w)/2:(H-h)/2[v0]";
    EXPECT_TRUE(args[18].starts_with(cell0 + ";[1:v]"));
    // The layout places inputs 0 and 1 in the top row and 2 and 3 below, so the frames read in
    // time order from left to right and down.
    EXPECT_TRUE(args[18].ends_with("[v3];[v0][v1][v2][v3]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0[out]"));
    EXPECT_EQ(Args(args.begin() + 19, args.end()),
              (Args{"-map", "[out]", "-c:v", "libwebp", "-lossless", "0", "-q:v", "70", "-frames:v", "1"}));
    ASSERT_EQ(tools.runs("ffprobe").size(), 1u);
}

TEST(QuadSeekTimes, PickKeyFramesOrFractionsOfTheDuration) {
    // Key frame i lies at i seconds, so each expected text is also the index that was picked: of
    // ten key frames, those at 2, 4, 6 and 7.
    const auto indices = [](std::size_t n) {
        std::vector<double> keyframes;
        for (std::size_t i = 0; i < n; ++i) keyframes.push_back(static_cast<double>(i));
        return thumbnail_args::quad_seek_times(keyframes, 1000);
    };
    using Seeks = std::vector<std::string>;
    EXPECT_EQ(indices(4), (Seeks{"1", "1", "2", "3"}));
    EXPECT_EQ(indices(5), (Seeks{"1", "2", "3", "4"}));
    EXPECT_EQ(indices(6), (Seeks{"2", "2", "3", "4"}));
    EXPECT_EQ(indices(7), (Seeks{"2", "3", "4", "5"}));
    EXPECT_EQ(indices(8), (Seeks{"2", "3", "5", "6"}));
    EXPECT_EQ(indices(10), (Seeks{"2", "4", "6", "7"}));
    EXPECT_EQ(indices(20), (Seeks{"4", "9", "13", "16"}));
    // Three key frames are too few for four cells, so the seeks fall back to one to four fifths of
    // the duration: 20, 40, 60 and 80 of 100.
    EXPECT_EQ(thumbnail_args::quad_seek_times({1.5, 2.5, 3.5}, 100), (Seeks{"20", "40", "60", "80"}));
    // The times are printed as the exact doubles computed, without rounding. Dividing 7 by 5 would
    // print 1.4, so even an equivalent formula can change these texts.
    EXPECT_EQ(thumbnail_args::quad_seek_times({}, 7),
              (Seeks{"1.4000000000000001", "2.8000000000000003", "4.2", "5.6000000000000005"}));
    EXPECT_EQ(thumbnail_args::quad_seek_times({}, 5), (Seeks{"1", "2", "3", "4"}));
    // Indices 1, 1, 2 and 3 again: the second key frame is used twice, the first not at all, and
    // 13.0 loses its fraction when printed.
    EXPECT_EQ(thumbnail_args::quad_seek_times({0.5, 12.512, 13.0, 14.25}, 100),
              (Seeks{"12.512", "12.512", "13", "14.25"}));
}

TEST_F(Thumbnails, AFailedRunKeepsThePreviousImage) {
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ffmpeg runs.
    std::ofstream(output()) << "previous";
    tools.answer("ffmpeg.code", "1");
    tools.answer("ffmpeg.err", "seek past the end\nsecond line\n");
    EXPECT_EQ(generate(100, false).error(), "FFmpeg error: seek past the end\nsecond line\n");
    EXPECT_EQ(content(output()), "previous");
    EXPECT_EQ(files(), std::vector<fs::path>{"id.webp"});

    // Exit code 0 without an image is a failure too: ffmpeg 5.1 ends a seek
    // past the end that way, leaving a few bytes that are no WebP.
    tools.answer("ffmpeg.code", "0");
    // With nothing on the error output to quote, the message has to be the generator's own.
    tools.answer("ffmpeg.err", "");
    // Nor is a file cut short of the length its header gives (a full disk),
    // or one whose header libwebp cannot read.
    std::string cut_short = test::kTinyWebp;
    // Bytes 4 and 5 are the low end of the little-endian RIFF size, which leaves out the first 8
    // bytes of the file. 6318 - 8 = 6310 is 0x18A6, stored as A6 18, while the file itself ends at
    // 4096 bytes.
    cut_short[4] = static_cast<char>((6318 - 8) & 0xFF);
    cut_short[5] = static_cast<char>((6318 - 8) >> 8);
    cut_short.resize(4096);
    std::string unreadable = test::kTinyWebp;
    // Byte 12 starts the name of the first chunk, after "RIFF", the size and "WEBP". The lengths
    // still agree, so only reading the header finds this out.
    unreadable[12] = 'X';
    // The first text needs its explicit length because it starts with NUL bytes. The last one is
    // longer than its header says, which is refused just like a short file.
    for (const std::string& image :
         {std::string("\0\0\0\0\xf8\xff\xff\xff", 8), std::string(), std::string("RIFF0000WEBP"), cut_short, unreadable,
          test::kTinyWebp + "trailing"}) {
        tools.answer("ffmpeg.image", image);
        EXPECT_EQ(generate(100, false).error(), "FFmpeg error: no image was written\n");
        EXPECT_EQ(content(output()), "previous");
        EXPECT_EQ(files(), std::vector<fs::path>{"id.webp"});
    }
    tools.answer("ffmpeg.no-image", "");
    EXPECT_EQ(generate(100, false).error(), "FFmpeg error: no image was written\n");
    EXPECT_EQ(content(output()), "previous");
}

TEST_F(Thumbnails, RefusedInputsAndMissingTools) {
    test::RecordedLog log;
    say_thumbnail_generation(log, true, kMidThumbnails);
    // Having no ffmpeg at all counts as success and leaves no image, unlike a configured path that
    // cannot be run, which is an error further down.
    EXPECT_TRUE(make_thumbnail_with_mode(kClip, output(), 100, true, std::nullopt, kMidThumbnails).has_value());
    EXPECT_EQ(log.take_out(), "Thumbnail generation: use_quad = true, size = 480x272, q = 70\n");
    EXPECT_FALSE(fs::exists(output()));

    const std::string ffmpeg = tools.ffmpeg_path();
    EXPECT_EQ(make_thumbnail_with_mode("clip.mp4", output(), 1, false, ffmpeg, kMidThumbnails).error(),
              "Invalid input path");
    // ffmpeg would take this name as its standard input rather than a file. Quad mode is on here,
    // so the refusal is checked in both modes.
    EXPECT_EQ(make_thumbnail_with_mode("pipe:0", output(), 9, true, ffmpeg, kMidThumbnails).error(),
              "Invalid input path");
    // The byte FF occurs nowhere in valid UTF-8.
    EXPECT_EQ(
        make_thumbnail_with_mode(kClip, (out.path() / "\xff.webp").string(), 1, false, ffmpeg, kMidThumbnails).error(),
        "Invalid output path");
    // The refusals above must come before any tool is started.
    EXPECT_TRUE(tools.runs("ffmpeg").empty());
    EXPECT_EQ(make_thumbnail_with_mode(kClip, output(), 1, false, "/nonexistent-folder/ffmpeg", kMidThumbnails).error(),
              "Failed to execute ffmpeg: No such file or directory (os error 2)");
    EXPECT_TRUE(files().empty());

    // A relative output (a data folder of ".") is the working folder's.
    const auto previous = fs::current_path();
    // The working folder belongs to the whole process, so it is put back before the checks, and
    // the result is kept until then.
    fs::current_path(out.path());
    const auto made = make_thumbnail_with_mode(kClip, "thumbnails-here.webp", 1, false, ffmpeg, kMidThumbnails);
    fs::current_path(previous);
    EXPECT_TRUE(made.has_value());
    EXPECT_EQ(files(), std::vector<fs::path>{"thumbnails-here.webp"});
}

}  // namespace
}  // namespace rk
