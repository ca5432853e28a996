/*
 * Exercises the commands that query or open paths, plus the window theme. Questions about a given
 * path go through invoke on the fixture's own state, while commands that depend on the data folder
 * go through invoke_on, which builds a second program state around a folder the test picks. Both
 * share the fixture's host, and SetUp first arranges the environment so that opening a folder
 * finds nothing to launch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

// No file manager may open from a test: no session bus, no handlers.
class FileCommands : public test::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
        unsetenv("DISPLAY");
        // With data and config folders all pointing at one empty directory, no desktop entry or
        // file association can be found. `empty` is a member so that the directory lasts as long
        // as the test.
        setenv("XDG_DATA_DIRS", empty.path().c_str(), 1);
        setenv("XDG_DATA_HOME", empty.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", empty.path().c_str(), 1);
        setenv("XDG_CONFIG_DIRS", empty.path().c_str(), 1);
    }

    // The commands on a program state whose data folder is `folder`.
    std::string invoke_on(const fs::path& folder, const std::string& command) {
        auto db = Database::open(":memory:", OpenMode::library);
        ProgramState other(folder, std::move(*db), {});
        CommandReply answer;
        // The reply must arrive before this function returns, because the callback and the command
        // work on locals held here by reference and pointer.
        command_dispatcher(
            {command, Json::object()}, [&](CommandReply reply) { answer = std::move(reply); }, &other, host);
        return (answer.ok ? "OK " : "ERR ") + answer.body;
    }

    test::TempDir empty;
};

TEST_F(FileCommands, PathExists) {
    std::ofstream(dir.path() / "file") << "x";
    fs::create_symlink(dir.path() / "nothing", dir.path() / "dangling");
    // A path leading through a plain file ("file/below") and a link without a target both count as
    // absent rather than as errors. The last case gives the length 6 explicitly, since a literal
    // starting with NUL would otherwise append nothing.
    const std::pair<std::string, const char*> cases[] = {
        {(dir.path() / "file").string(), "OK true"},
        {dir.path().string(), "OK true"},
        {(dir.path() / "missing").string(), "OK false"},
        {(dir.path() / "file/below").string(), "OK false"},
        {(dir.path() / "dangling").string(), "OK false"},
        {"", "OK false"},
        // The system would read only up to the NUL, and find the file.
        {(dir.path() / "file").string() + std::string("\0.evil", 6), "OK false"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(invoke("path_exists", Json{{"path", path}}.dump()), expected);
}

// Tool paths dropped on the settings name programs by their execute bit, not by a suffix.
TEST_F(FileCommands, IsExecutableFile) {
    const auto make = [&](const char* name, fs::perms perms) {
        const fs::path path = dir.path() / name;
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, perms);
        return path.string();
    };
    const auto plain = fs::perms::owner_read | fs::perms::owner_write;
    const std::string program = make("tool", plain | fs::perms::owner_exec);
    // Any execute bit counts, even one that does not let the file's owner run it.
    const std::string others_only = make("shared-tool", plain | fs::perms::others_exec);
    const std::string document = make("notes.exe", plain);
    // Folders usually carry execute bits too, so this case shows that the bit alone is not enough.
    fs::create_directory(dir.path() / "folder");
    fs::create_symlink(program, dir.path() / "link-to-tool");
    const std::pair<std::string, const char*> cases[] = {
        {program, "OK true"},
        {others_only, "OK true"},
        {(dir.path() / "link-to-tool").string(), "OK true"},
        {document, "OK false"},
        {(dir.path() / "folder").string(), "OK false"},
        {(dir.path() / "missing").string(), "OK false"},
        {"", "OK false"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(invoke("is_executable_file", Json{{"path", path}}.dump()), expected) << path;
}

TEST_F(FileCommands, FreeSpaceOfTheDataVolume) {
    // Two levels are missing, and asking for the free space has to create both.
    const fs::path folder = dir.path() / "new" / "data";
    const std::string answer = invoke_on(folder, "get_app_data_free_space");
    // An ASSERT, because stoull below would throw on the text of an error reply.
    ASSERT_TRUE(answer.starts_with("OK ")) << answer;
    EXPECT_GT(std::stoull(answer.substr(3)), 0u);
    EXPECT_TRUE(fs::is_directory(folder));

    std::ofstream(dir.path() / "file") << "x";
    // A plain file in the middle of the path makes creating the folder fail, whoever runs the
    // test.
    EXPECT_EQ(invoke_on(dir.path() / "file" / "data", "get_app_data_free_space"),
              "ERR 空き容量の取得に失敗しました: Not a directory (os error 20)");
}

TEST_F(FileCommands, OpeningFoldersCreatesTheDataFolderAndNeverFailsOpenFolder) {
    // A missing file or an empty path still answers OK, unlike open_app_data_dir below, which
    // reports its failures.
    EXPECT_EQ(invoke("open_folder", R"({"path":"/no/such/file.mp4"})"), "OK null");
    EXPECT_EQ(invoke("open_folder", R"({"path":""})"), "OK null");

    const fs::path folder = dir.path() / "fresh";
    const std::string answer = invoke_on(folder, "open_app_data_dir");
    // The folder must exist even though the opening that follows its creation fails.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_NE(answer, "OK null") << "nothing here can open a folder";

    std::ofstream(dir.path() / "file") << "x";
    EXPECT_EQ(invoke_on(dir.path() / "file" / "data", "open_app_data_dir"),
              "ERR create_dir_all failed: Not a directory (os error 20)");
}

TEST_F(FileCommands, OnlyDarkGivesTheDarkTheme) {
    for (const char* theme : {"dark", "DARK", "Dark", "", "light"})
        EXPECT_EQ(invoke("set_window_theme", Json{{"theme", theme}}.dump()), "OK null");
    // The match is exact: "DARK", "Dark" and the empty string all fall back to light.
    EXPECT_EQ(host.themes, (std::vector<std::string>{"dark", "light", "light", "light", "light"}));
    // One task per accepted call, counted before the refused call below.
    EXPECT_EQ(host.tasks_run, 5);
    EXPECT_EQ(invoke("set_window_theme", "{}"),
              "ERR invalid args `theme` for command `set_window_theme`: command set_window_theme missing required key "
              "theme");
}

}  // namespace
}  // namespace rk
