// Files the user chooses for the exchange commands: a named pipe or a device
// is refused at once with a clear message, never read or written (reading a
// pipe waits for a writer, a device may never end).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "child_invoke.hpp"
#include "fake_tools.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

// Each test puts a pipe, a device or an oversized file where a command expects an ordinary one,
// then checks the answer and that nothing was changed.
class ChosenFiles : public test::LibraryTest {};

TEST_F(ChosenFiles, PipesAndDevicesAreRefusedWithoutWaiting) {
    const fs::path pipe = outside.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The one tag gives the export something to write, and the count at the end shows that no
    // import added or removed any.
    add_tag("t", "c");
    const std::string pipe_text = "not a regular file (a named pipe)";
    const std::string device_text = "not a regular file (a character device)";
    // dump() returns the path already quoted and escaped, so the argument texts below add no
    // quotes around it.
    const auto path = [](const fs::path& p) { return Json(p.string()).dump(); };
    struct Case {
        std::string command;
        std::string args;
        std::string answer;
    };
    // The archive commands put "open zip" and the path before the reason, while the tag file
    // commands give the reason alone.
    const Case cases[] = {
        {"preview_library_import", R"({"inputPath":)" + path(pipe) + "}",
         "ERR open zip " + pipe.string() + ": " + pipe_text},
        {"import_library", R"({"inputPath":)" + path(pipe) + R"(,"pathMappings":[]})",
         "ERR open zip " + pipe.string() + ": " + pipe_text},
        {"preview_library_import", R"({"inputPath":"/dev/zero"})", "ERR open zip /dev/zero: " + device_text},
        {"import_tags_csv", R"({"filePath":)" + path(pipe) + "}", "ERR " + pipe_text},
        {"import_tags_csv", R"({"filePath":"/dev/zero"})", "ERR " + device_text},
        {"export_tags_csv", R"({"filePath":)" + path(pipe) + "}", "ERR " + pipe_text},
        {"export_tags_csv", R"({"filePath":"/dev/null"})", "ERR " + device_text},
    };
    // The commands run in a child because opening a pipe that has no writer could block this
    // process for good. A child still waiting after 20 seconds is killed by SIGALRM, so WIFEXITED
    // is false and the hang is reported as a failure.
    test::ChildOptions bounded;
    bounded.timeout_seconds = 20;
    for (const auto& c : cases) {
        const auto run = test::run_invoke(data(), c.command, c.args, bounded);
        EXPECT_TRUE(WIFEXITED(run.status)) << c.command << " " << c.args << " did not answer";
        EXPECT_EQ(run.output, c.answer) << c.command;
    }
    // An export that wrote a new file and moved it over the path would leave a regular file here,
    // even if its answer looked right.
    struct stat info {};
    ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
    EXPECT_EQ(count_rows("tags"), 1);
}

// The tools would open what they are given and wait as long as a pipe has
// no writer; the stand-in tools answer at once, so any run on such a path
// shows in their logs and in the answers.
TEST_F(ChosenFiles, PipesAndDevicesAreNeverHandedToTheTools) {
    // The pipe has a video's extension, so it has to be refused for what it is and not for its
    // name.
    const fs::path pipe = media() / "clip.mp4";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    add_video("p", pipe.string());
    add_video("d", "/dev/zero");
    test::FakeTools tools;
    tools.answer("codec.out", "hevc\n");
    tools.answer("duration.out", "95.0\n");
    tools.answer("resolution.out", "640x480\n");
    const Json ffmpeg = tools.ffmpeg_path();
    const std::string pipe_text = "Invalid input path: not a regular file (a named pipe)";
    struct Case {
        std::string command;
        Json args;
        std::string answer;
    };
    // Had the tools been run, the codec would read hevc and the duration 95, not the empty text
    // and 60 expected here. The commands differ in how they refuse: probing and refreshing fall
    // back quietly, a single regeneration fails, a batch puts the error in that video's entry, and
    // adding files returns empty lists.
    const Case cases[] = {
        {"probe_file_codec", {{"path", pipe.string()}, {"ffmpegPath", ffmpeg}}, R"(OK "")"},
        {"probe_file_codec", {{"path", "/dev/zero"}, {"ffmpegPath", ffmpeg}}, R"(OK "")"},
        {"refresh_video_metadata", {{"videoId", "p"}, {"ffmpegPath", ffmpeg}}, R"(OK [60,""])"},
        {"regenerate_thumbnail",
         {{"videoId", "p"}, {"useQuadThumbnail", true}, {"ffmpegPath", ffmpeg}},
         "ERR " + pipe_text},
        {"regenerate_thumbnail",
         {{"videoId", "d"}, {"useQuadThumbnail", false}, {"ffmpegPath", ffmpeg}},
         "ERR Invalid input path: not a regular file (a character device)"},
        {"regenerate_thumbnails",
         {{"videoIds", {"p"}}, {"useQuadThumbnail", false}, {"ffmpegPath", ffmpeg}},
         R"(OK [{"videoId":"p","path":null,"error":")" + pipe_text + R"("}])"},
        {"relink_video",
         {{"videoId", "d"}, {"newPath", pipe.string()}, {"ffmpegPath", ffmpeg}},
         "ERR File does not exist at the specified path"},
        {"add_video_files",
         {{"paths", {pipe.string()}}, {"useQuadThumbnail", false}, {"ffmpegPath", ffmpeg}, {"hevcSupported", false}},
         "OK [[],[],[],[],[]]"},
    };
    for (const auto& c : cases) EXPECT_EQ(invoke(c.command, c.args.dump()), c.answer) << c.command << " " << c.args;
    EXPECT_TRUE(tools.runs("ffprobe").empty());
    EXPECT_TRUE(tools.runs("ffmpeg").empty());
    // The refused relink must leave the video at its old path.
    EXPECT_EQ(column("SELECT video_url FROM videos WHERE id = 'd'"), "/dev/zero");
}

TEST_F(ChosenFiles, ATagFileLargerThanItsBoundIsRefusedUnread) {
    const fs::path huge = outside.path() / "huge.csv";
    { std::ofstream(huge) << "category,name\n"; }
    // 64 shifted left by 20 bits is 67108864, the bound named in the answer, so the file is one
    // byte over it. The stream above is closed by then, so the header is already on disk when the
    // file grows.
    fs::resize_file(huge, (std::uint64_t{64} << 20) + 1);  // sparse: costs no disk
    EXPECT_EQ(invoke("import_tags_csv", Json{{"filePath", huge.string()}}.dump()),
              "ERR the file is larger than 67108864 bytes");
    EXPECT_EQ(count_rows("tags"), 0);
}

}  // namespace
}  // namespace rk
