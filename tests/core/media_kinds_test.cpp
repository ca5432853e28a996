// Media kinds, the names taken from a path, tool paths and the id check.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "scanner/media_kinds.hpp"
#include "scanner/thumbnails.hpp"
#include "scanner/tools.hpp"

namespace rk {
namespace {

// The extension runs from the last dot of the file name, and a dot that starts the name does not
// count. `/m/archive.tar.m2ts` is read as `m2ts` and gives video, while `/m/.mp4` has no extension
// and `/Movies.mp4/readme` is not judged by its folder. A closing slash is ignored.
TEST(MediaKinds, ClassifyByTheLastExtensionLowerCased) {
    const struct {
        const char* path;
        const char* kind;  // "" for none
    } cases[] = {
        {"/Media/Clip.MP4", "video"},
        {"/m/Song.Flac", "audio"},
        {"/m/clip.mp4.part", ""},
        {"/m/archive.tar.m2ts", "video"},
        {"/m/.mp4", ""},
        {"/m/clip.", ""},
        {"/Movies.mp4/readme", ""},
        {"/m/a.m4b", ""},
        {"/m/a.mka", ""},
        {"/m/a.weba", ""},
        {"/m/a.jpg", ""},
        {"/m/a.srt", ""},
        {"/m/a.ra", "audio"},
        {"/m/a.rm", "video"},
        {"/m/a.IFO", "video"},
        {"/m/a.aif", "audio"},
        {"/m/a.\xC4\xB0"
         "FO",
         ""},  // İ lower-cases to i + dot above
        {"/m/a.mp\xff", ""},
        {"/m/..", ""},
        {"/", ""},
        {"/m/clip.webm/", "video"},
    };
    for (const auto& c : cases) EXPECT_EQ(media_type_of_path(c.path).value_or(""), c.kind) << c.path;
    // The lookup by extension does no lower-casing, so a caller has to pass `mp4`; the path form
    // above accepts `MP4`.
    EXPECT_FALSE(media_type_for_extension("MP4").has_value());
    // Adding or dropping an extension must change this total too, so the lists do not grow or
    // shrink unnoticed.
    EXPECT_EQ(kVideoExtensions.size() + kAudioExtensions.size(), 39u);
}

// The title is the file name without its last extension: `..mp4` splits at the second dot and
// leaves `.`, while `.mp4` stays whole. Where the path ends in no real name, as in `/m/..` or `/`,
// the title is empty and the whole path serves as file name.
TEST(MediaKinds, TitlesAndFileNames) {
    const struct {
        const char* path;
        const char* title;
        const char* file_name;
    } cases[] = {
        {"/m/Trip.2019.mp4", "Trip.2019", "Trip.2019.mp4"},
        {"/m/.mp4", ".mp4", ".mp4"},
        {"/m/..mp4", ".", "..mp4"},
        {"/m/clip.", "clip", "clip."},
        {"/m/noext", "noext", "noext"},
        {"/m/sub/", "sub", "sub"},
        {"/m/a//b.mkv", "b", "b.mkv"},
        {"/m/b.mkv/.", "b", "b.mkv"},
        {"/m/..", "", "/m/.."},
        {"/", "", "/"},
        {"", "", ""},
        {"rel.mp3", "rel", "rel.mp3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(title_of(c.path), c.title) << c.path;
        EXPECT_EQ(file_name_of(c.path), c.file_name) << c.path;
    }
}

// The tool takes the place of the last path component. With `/opt/ff/bin/` that component is
// `bin`, not the empty piece after the slash, hence `/opt/ff/ffprobe`. Without a usable folder the
// bare tool name remains.
TEST(ExternalTools, SiblingsOfTheConfiguredFfmpeg) {
    const struct {
        const char* tool;
        std::optional<std::string> ffmpeg;
        const char* program;
    } cases[] = {
        {"ffprobe", "/opt/ff/bin/ffmpeg", "/opt/ff/bin/ffprobe"},
        {"ffmpeg", "/opt/ff/my-ffmpeg", "/opt/ff/ffmpeg"},
        {"ffmpeg", "/ffmpeg", "/ffmpeg"},
        {"ffprobe", "/opt/ff/bin/", "/opt/ff/ffprobe"},
        {"ffprobe", "ffmpeg", "ffprobe"},
        {"ffprobe", "./ffmpeg", "./ffprobe"},
        {"ffprobe", "", "ffprobe"},
        {"ffprobe", "/", "ffprobe"},
        {"ffmpeg", std::nullopt, "ffmpeg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolve_tool_path(c.tool, c.ffmpeg), c.program) << c.ffmpeg.value_or("<none>");
}

TEST(ExternalTools, OnlyAbsoluteUtf8PathsReachThem) {
    EXPECT_TRUE(is_tool_safe_path("/m/a b.mp4"));
    // A relative name, a protocol form such as `pipe:0` or `concat:`, which ffmpeg would open as
    // something other than a plain file, and a path with bytes that are not UTF-8 are each
    // refused.
    for (const std::string path : {"m/a.mp4", "http://host/a.mp4", "concat:/a|/b", "pipe:0", "", "/m/\xff.mp4"})
        EXPECT_FALSE(is_tool_safe_path(path)) << path;
}

TEST(ThumbnailFiles, OnlyPlainIdsNameAFile) {
    EXPECT_TRUE(check_video_id_for_file_name("3f2b0c1e-1111-4222-8333-444455556666").has_value());
    EXPECT_TRUE(check_video_id_for_file_name("a.b").has_value());
    // The explicit length keeps the NUL and what follows it in the last id; built from the bare
    // literal it would be just `a`.
    for (const std::string& id :
         std::vector<std::string>{"", ".", "..", "...", "/", "../x", "a/b", "a\\b", "c:", std::string("a\0b", 3)})
        EXPECT_FALSE(check_video_id_for_file_name(id).has_value()) << id;
    EXPECT_EQ(thumbnail_file("/data", "abc"), "/data/thumbnails/abc.webp");
}

TEST(ThumbnailFiles, PresetsByQualityName) {
    // Case is ignored but blanks are not trimmed: ` low` matches no preset and gets the medium
    // width of 480, as an empty or absent quality does.
    const struct {
        std::optional<std::string> quality;
        std::uint32_t width;
    } cases[] = {{"HIGH", 640},   {"high", 640}, {"Low", 320},       {" low", 480},
                 {"medium", 480}, {"", 480},     {std::nullopt, 480}};
    for (const auto& c : cases)
        EXPECT_EQ(thumbnail_settings_for_quality(c.quality).width, c.width) << c.quality.value_or("<none>");
    EXPECT_EQ(thumbnail_settings_for_quality("low").quality, 85u);
    EXPECT_EQ(thumbnail_settings_for_quality(std::nullopt).height, 272u);
}

// The page makes thumbnails of the same sizes, from the same table of cases.
TEST(ThumbnailFiles, PresetsSharedWithThePage) {
    std::ifstream file(RK_SOURCE_DIR "/ui/src/lib/thumbnail-presets.cases.json");
    ASSERT_TRUE(file.good());
    const auto cases = nlohmann::json::parse(file);
    // An empty table would let the loop below pass without one check.
    ASSERT_FALSE(cases.empty());
    for (const auto& c : cases) {
        const auto quality = c["quality"].get<std::string>();
        const ThumbnailSettings settings = thumbnail_settings_for_quality(quality);
        EXPECT_EQ(settings.width, c["width"].get<std::uint32_t>()) << quality;
        EXPECT_EQ(settings.height, c["height"].get<std::uint32_t>()) << quality;
        EXPECT_EQ(settings.tile_width, c["quadWidth"].get<std::uint32_t>()) << quality;
        EXPECT_EQ(settings.tile_height, c["quadHeight"].get<std::uint32_t>()) << quality;
        EXPECT_EQ(settings.quality, c["webpQuality"].get<std::uint32_t>()) << quality;
    }
}

}  // namespace
}  // namespace rk
