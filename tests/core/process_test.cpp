// The process runner, driven with small shell scripts.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stop_token>
#include <thread>

#include "platform/process.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ProcessRunner : public ::testing::Test {
protected:
    std::string script(const std::string& name, const std::string& body) {
        const fs::path path = dir.path() / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    test::TempDir dir;
};

TEST_F(ProcessRunner, PassesEachArgumentWhole) {
    const auto program = script("args", R"(for a do printf '[%s]' "$a"; done)");
    auto run = platform::run_process(program, {"a b", "", "'q'\"", "$HOME", "*"}, 10s);
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->out, "[a b][]['q'\"][$HOME][*]");
    EXPECT_TRUE(run->succeeded());
}

TEST_F(ProcessRunner, DrainsBothPipesTogether) {
    // 1 MiB on standard error before a byte on standard output: reading
    // standard output to its end first would stall the child for ever.
    const auto program = script("chatty", "head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero; echo end");
    auto run = platform::run_process(program, {}, 60s);
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->err.size() + run->err_dropped, 1048576u);
    EXPECT_EQ(run->out.size() + run->out_dropped, 1048576u + 4);
}

TEST_F(ProcessRunner, KeepsTheHeadOfOutputAndTheTailOfErrors) {
    const auto program = script("endless",
                                "echo first; head -c 5000000 /dev/zero; echo oops >&2;"
                                "head -c 5000000 /dev/zero >&2; echo last words >&2");
    auto run = platform::run_process(program, {}, 60s);
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->out.size(), platform::kKeptOutputBytes);
    EXPECT_TRUE(run->out.starts_with("first\n"));
    EXPECT_EQ(run->out_dropped, 5000006 - platform::kKeptOutputBytes);
    EXPECT_EQ(run->err.size(), platform::kKeptErrorBytes);
    EXPECT_TRUE(run->err.ends_with(std::string(100, '\0') + "last words\n"));
    EXPECT_EQ(run->err_dropped, 5000016 - platform::kKeptErrorBytes);
    EXPECT_TRUE(run->succeeded());
}

TEST_F(ProcessRunner, GivesTheChildOnlyNullInputAndTheThreeStreams) {
    const int leaked = ::open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(leaked, 3);
    auto listing = platform::run_process("/bin/ls", {"/proc/self/fd"}, 10s);
    auto input = platform::run_process("/bin/cat", {}, 10s);
    ::close(leaked);
    ASSERT_TRUE(listing.has_value() && input.has_value());
    EXPECT_EQ(listing->out, "0\n1\n2\n3\n");  // 3: ls's own listing of the folder
    EXPECT_EQ(input->out, "");
    EXPECT_TRUE(input->succeeded());
}

TEST_F(ProcessRunner, ReportsExitCodesAndSignals) {
    auto failed = platform::run_process(script("fail", "echo oops >&2; exit 3"), {}, 10s);
    auto killed = platform::run_process(script("killed", "kill -9 $$"), {}, 10s);
    ASSERT_TRUE(failed.has_value() && killed.has_value());
    EXPECT_EQ(failed->exit_code, 3);
    EXPECT_EQ(failed->err, "oops\n");
    EXPECT_FALSE(failed->succeeded());
    EXPECT_EQ(killed->exit_code, -1);
    EXPECT_FALSE(killed->succeeded());
}

TEST_F(ProcessRunner, StartFailuresNameTheirCause) {
    std::ofstream(dir.path() / "plain") << "#!/bin/sh\n";
    const struct {
        std::string program;
        std::string error;
    } cases[] = {
        {(dir.path() / "missing").string(), "No such file or directory (os error 2)"},
        {(dir.path() / "plain").string(), "Permission denied (os error 13)"},
        {"rk-no-such-program-anywhere", "program not found"},
        {"", "program path has no file name"},
        {dir.path().string() + "/", "program path has no file name"},
    };
    for (const auto& c : cases) {
        auto run = platform::run_process(c.program, {}, 10s);
        ASSERT_FALSE(run.has_value()) << c.program;
        EXPECT_EQ(run.error(), c.error) << c.program;
        auto detached = platform::start_detached(c.program, {});
        ASSERT_FALSE(detached.has_value()) << c.program;
        EXPECT_EQ(detached.error(), c.error) << c.program;
    }
}

TEST_F(ProcessRunner, FindsBareNamesOnThePathOnly) {
    auto run = platform::run_process("sh", {"-c", "echo found"}, 10s);
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->out, "found\n");
    // A name without "/" is never taken from the working folder.
    script("rk-local-tool", "echo local");
    const auto previous = fs::current_path();
    fs::current_path(dir.path());
    auto local = platform::run_process("rk-local-tool", {}, 10s);
    fs::current_path(previous);
    ASSERT_FALSE(local.has_value());
    EXPECT_EQ(local.error(), "program not found");
}

TEST_F(ProcessRunner, StopsARunPastItsTimeLimitWithEverythingItStarted) {
    // The background sleep keeps the output pipe open after the script ends,
    // as a hung grandchild would. The limit leaves a loaded machine time to
    // run the first line of a tool, which runs at a lower priority.
    const auto program = script("hang", "echo started; sleep 600 & exit 0");
    auto run = platform::run_process(program, {}, 5s);
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_TRUE(run->timed_out);
    EXPECT_FALSE(run->succeeded());
    EXPECT_EQ(run->out, "started\n");
}

// A stop request ends a run at once with everything it started, and a run
// asked for after it starts nothing; once the scope ends, children run again.
TEST_F(ProcessRunner, StopsARunOnRequestWithEverythingItStarted) {
    const fs::path started = dir.path() / "started", ran = dir.path() / "ran";
    // The background sleep keeps the output pipe open, as a hung grandchild would.
    const auto hang = script("hang", R"(sleep 600 & echo $$ > "$1.tmp"; mv "$1.tmp" "$1"; wait)");
    const auto touch = script("touch", R"(: > "$1")");
    std::stop_source stop;
    std::jthread stopper([&](std::stop_token done) {
        while (!done.stop_requested() && !fs::exists(started)) std::this_thread::sleep_for(10ms);
        stop.request_stop();
    });
    {
        const platform::StopChildrenWhen scope(stop.get_token());
        auto run = platform::run_process(hang, {started.string()}, 60s);
        ASSERT_TRUE(run.has_value()) << run.error();
        EXPECT_TRUE(run->stopped);
        EXPECT_FALSE(run->timed_out);
        EXPECT_FALSE(run->succeeded());
        auto later = platform::run_process(touch, {ran.string()}, 10s);
        ASSERT_TRUE(later.has_value()) << later.error();
        EXPECT_TRUE(later->stopped);
        EXPECT_FALSE(fs::exists(ran));
    }
    int group = 0;
    std::ifstream(started) >> group;
    ASSERT_GT(group, 0);
    EXPECT_TRUE(test::wait_for_state([&] { return test::process_group_is_gone(group); }));
    auto after = platform::run_process(touch, {ran.string()}, 10s);
    ASSERT_TRUE(after.has_value()) << after.error();
    EXPECT_TRUE(after->succeeded());
    EXPECT_TRUE(fs::exists(ran));
}

TEST_F(ProcessRunner, LeavesADetachedProgramRunning) {
    const fs::path marker = dir.path() / "marker";
    ASSERT_TRUE(platform::start_detached(script("writer", "echo done > \"$1\""), {marker.string()}).has_value());
    EXPECT_TRUE(test::wait_for_state([&] { return fs::exists(marker); }));
}

// A batch's tools leave the processors to the window's threads first; the
// user's player runs as the core does.
TEST_F(ProcessRunner, ToolsRunAtALowerPriorityThanTheCore) {
    const int core = ::getpriority(PRIO_PROCESS, 0);
    auto tool = platform::run_process("/usr/bin/nice", {}, 10s);
    ASSERT_TRUE(tool.has_value()) << tool.error();
    EXPECT_EQ(tool->out, std::to_string(std::min(core + 10, 19)) + "\n");

    const fs::path marker = dir.path() / "niceness";
    ASSERT_TRUE(
        platform::start_detached(script("player", "nice > \"$1.part\"; mv \"$1.part\" \"$1\""), {marker.string()})
            .has_value());
    ASSERT_TRUE(test::wait_for_state([&] { return fs::exists(marker); }));
    std::ifstream written(marker);
    std::string player;
    std::getline(written, player);
    EXPECT_EQ(player, std::to_string(core));
}

}  // namespace
}  // namespace rk
