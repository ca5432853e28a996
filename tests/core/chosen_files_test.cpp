// Files the user chooses for the exchange commands: a named pipe or a device
// is refused at once with a clear message, never read or written (reading a
// pipe waits for a writer, a device may never end).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "child_invoke.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class ChosenFiles : public test::LibraryTest {};

TEST_F(ChosenFiles, PipesAndDevicesAreRefusedWithoutWaiting) {
    const fs::path pipe = outside.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    add_tag("t", "c");
    const std::string pipe_text = "not a regular file (a named pipe)";
    const std::string device_text = "not a regular file (a character device)";
    const auto path = [](const fs::path& p) { return Json(p.string()).dump(); };
    struct Case {
        std::string command;
        std::string args;
        std::string answer;
    };
    const Case cases[] = {
        {"preview_library_import", R"({"inputPath":)" + path(pipe) + "}", "ERR open zip " + pipe.string() + ": " + pipe_text},
        {"import_library", R"({"inputPath":)" + path(pipe) + R"(,"pathMappings":[]})",
         "ERR open zip " + pipe.string() + ": " + pipe_text},
        {"preview_library_import", R"({"inputPath":"/dev/zero"})", "ERR open zip /dev/zero: " + device_text},
        {"import_tags_csv", R"({"filePath":)" + path(pipe) + "}", "ERR " + pipe_text},
        {"import_tags_csv", R"({"filePath":"/dev/zero"})", "ERR " + device_text},
        {"export_tags_csv", R"({"filePath":)" + path(pipe) + "}", "ERR " + pipe_text},
        {"export_tags_csv", R"({"filePath":"/dev/null"})", "ERR " + device_text},
    };
    test::ChildOptions bounded;
    bounded.timeout_seconds = 20;
    for (const auto& c : cases) {
        const auto run = test::run_invoke(data(), c.command, c.args, bounded);
        EXPECT_TRUE(WIFEXITED(run.status)) << c.command << " " << c.args << " did not answer";
        EXPECT_EQ(run.output, c.answer) << c.command;
    }
    struct stat info{};
    ASSERT_EQ(::stat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced";
    EXPECT_EQ(count_rows("tags"), 1);
}

TEST_F(ChosenFiles, ATagFileLargerThanItsBoundIsRefusedUnread) {
    const fs::path huge = outside.path() / "huge.csv";
    { std::ofstream(huge) << "category,name\n"; }
    fs::resize_file(huge, (std::uint64_t{64} << 20) + 1);  // sparse: costs no disk
    EXPECT_EQ(invoke("import_tags_csv", Json{{"filePath", huge.string()}}.dump()),
              "ERR the file is larger than 67108864 bytes");
    EXPECT_EQ(count_rows("tags"), 0);
}

}  // namespace
}  // namespace rk
