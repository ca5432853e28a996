// The external player commands through the real dispatcher, with a stub
// player script that writes down the arguments it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "playback/external_player.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

// Runs a real child process per launch, so a test sees the outcome only through the log file. The
// command may answer before the player has finished, which is why the tests read the log through
// logged().
class ExternalPlayer : public test::LibraryFixture {
protected:
    // A player that writes each argument on a line of `log`, then an end mark.
    std::string stub_player(const std::string& name) {
        const fs::path path = dir.path() / name;
        // The script fills argv.log.part and then renames it within the same folder. The log
        // therefore appears complete or not at all, and logged() can take its mere existence as
        // the sign that the player is done writing.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << log.string()
                            << ".part\"\nmv \"" << log.string() << ".part\" \"" << log.string() << "\"\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    // What the player logged, once it has run.
    std::string logged() {
        test::wait_for_state([this] { return fs::exists(log); });
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string open(const std::string& player, const std::string& video) {
        return invoke("open_with_external_player", Json{{"playerExe", player}, {"videoPath", video}}.dump());
    }

    // Can be built from `dir` because the base fixture is constructed before this member.
    fs::path log = dir.path() / "argv.log";
};

TEST_F(ExternalPlayer, StartsThePlayerWithThePathAsItsOnlyArgument) {
    const std::string player = stub_player("player");
    const std::string video = (dir.path() / "a clip with spaces.mp4").string();  // need not exist
    EXPECT_EQ(open(player, video), "OK null");
    // One line means one argument: a path split at its spaces would fill at least four.
    EXPECT_EQ(logged(), video + "\n");
}

TEST_F(ExternalPlayer, APathThatCouldBeReadAsAnOptionStaysAPath) {
    EXPECT_EQ(open(stub_player("player"), "--fullscreen"), "OK null");
    // The "./" prefix names the same relative file, but the argument no longer starts with a dash.
    EXPECT_EQ(logged(), "./--fullscreen\n");
}

TEST_F(ExternalPlayer, ABareNameRunsTheFileItNamesNotOneOnThePath) {
    // Named like the system shell, so a search of PATH would start the wrong program and the log
    // would never appear.
    stub_player("sh");
    // The working directory belongs to the whole process, so it is put back straight after the
    // launch, before the checks.
    const auto previous = fs::current_path();
    fs::current_path(dir.path());
    const std::string answer = open("sh", "/m/a.mp4");
    fs::current_path(previous);
    EXPECT_EQ(answer, "OK null");
    EXPECT_EQ(logged(), "/m/a.mp4\n");
}

TEST_F(ExternalPlayer, RefusesWhatIsNoProgramFile) {
    std::ofstream(dir.path() / "notes.txt") << "not a program\n";
    std::ofstream(dir.path() / "no-format") << "not a program either\n";
    fs::permissions(dir.path() / "no-format", fs::perms::owner_all);
    // The first three are refused as not found, a folder included. The last two exist as files and
    // fail only when the system tries to run them: notes.txt lacks the execute bit, while
    // no-format has it but starts with no "#!" line or binary header.
    const std::pair<fs::path, std::string> cases[] = {
        {dir.path(), "ERR External player executable not found"},
        {dir.path() / "missing", "ERR External player executable not found"},
        {"", "ERR External player executable not found"},
        {dir.path() / "notes.txt", "ERR Failed to launch external player: Permission denied (os error 13)"},
        {dir.path() / "no-format", "ERR Failed to launch external player: Exec format error (os error 8)"},
    };
    for (const auto& [player, expected] : cases) EXPECT_EQ(open(player.string(), "/m/a.mp4"), expected) << player;
}

TEST_F(ExternalPlayer, ValidatesAPathToAFileAndAnswersItsName) {
    std::ofstream(dir.path() / "player.AppImage") << "x";
    fs::create_symlink(dir.path() / "player.AppImage", dir.path() / "link");
    fs::create_symlink(dir.path() / "nothing", dir.path() / "dangling");
    // Links are followed to decide whether a file is there, yet the name answered is the link's
    // own. A trailing "/." asks for a folder, so on a plain file it counts as missing.
    const std::pair<std::string, std::string> cases[] = {
        {(dir.path() / "player.AppImage").string(), R"(OK "player.AppImage")"},
        {(dir.path() / "link").string(), R"(OK "link")"},
        {(dir.path() / "player.AppImage").string() + "/.", "ERR File does not exist"},
        {dir.path().string(), "ERR Not a file"},
        {(dir.path() / "missing").string(), "ERR File does not exist"},
        {(dir.path() / "dangling").string(), "ERR File does not exist"},
        {"", "ERR File does not exist"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(invoke("validate_external_player_path", Json{{"path", path}}.dump()), expected) << path;
    }
    // A name that is no UTF-8 text cannot cross as JSON; it answers as no name.
    const std::string odd_name = dir.path().string() + "/bad\xff";
    // The file really exists, so the empty answer comes from its name and not from a failed
    // lookup. The function is called directly since invoke takes its arguments as JSON.
    std::ofstream(odd_name) << "x";
    EXPECT_EQ(validate_external_player_path(odd_name), std::string());
}

TEST_F(ExternalPlayer, ArgumentsMustBeText) {
    EXPECT_EQ(invoke("open_with_external_player", R"({"playerExe":"/bin/true"})"),
              "ERR invalid args `videoPath` for command `open_with_external_player`: command open_with_external_player "
              "missing required key videoPath");
    // rfind with position 0 tests for a prefix only, leaving the rest of the message open.
    EXPECT_EQ(invoke("validate_external_player_path", R"({"path":3})").rfind("ERR invalid args `path`", 0), 0u);
}

}  // namespace
}  // namespace rk
