// ffprobe and ffmpeg that misbehave, seen from the real command line tool:
// endless output must not grow the core, and no child may outlive it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "platform/process.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::chrono_literals;

class ToolRuns : public ::testing::Test {
protected:
    // A stand-in for `tool` beside the configured ffmpeg, running `body`.
    void tool(const std::string& name, const std::string& body) {
        const fs::path path = dir.path() / "bin" / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string ffmpeg_path() const { return (dir.path() / "bin" / "ffmpeg").string(); }
    fs::path data() const { return dir.path() / "data"; }
    fs::path clip() const { return dir.path() / "clip.mp4"; }

    // Registers clip() with tools that answer at once; its record's id.
    std::string register_clip() {
        tool("ffprobe", "exit 0");
        tool("ffmpeg", "exit 1");
        std::ofstream(clip()) << "not really";
        const Json add = {{"paths", {clip().string()}},
                          {"useQuadThumbnail", false},
                          {"hevcSupported", true},
                          {"ffmpegPath", ffmpeg_path()}};
        auto added = platform::run_process(RK_INVOKE_PATH, invoke("add_video_files", add), 60s);
        auto listed = platform::run_process(RK_INVOKE_PATH, invoke("get_videos", Json::object()), 60s);
        if (!added || !listed || listed->out.find("OK ") == std::string::npos) return "";
        const auto videos = Json::parse(listed->out.substr(listed->out.rfind("OK ") + 3));
        return videos.size() == 1 ? videos[0]["id"].get<std::string>() : "";
    }

    // rk-invoke's arguments for one command.
    std::vector<std::string> invoke(const std::string& command, const Json& args) const {
        return {"--data-dir", data().string(), command, args.dump()};
    }

    test::TempDir dir;
};

// rk-invoke under an address-space limit far below what the tools print:
// holding their output whole would fail an allocation and abort. Thread
// stacks are kept small: each thread of the core reserves its whole stack
// (8 MiB by default) in that space, and the probes run on a worker beside
// the process runner's threads, one per processor.
TEST_F(ToolRuns, EndlessOutputIsDrainedWithinBoundedMemory) {
    constexpr long kAddressSpace = 128L << 20;
    constexpr long kThreadStack = 1L << 20;
    const auto id = register_clip();
    ASSERT_FALSE(id.empty());
    tool("ffprobe", "printf 'h264\\n'; head -c 200000000 /dev/zero | tr '\\0' ' '");
    tool("ffmpeg", "head -c 200000000 /dev/zero >&2; echo 'the last words' >&2; exit 1");
    const struct {
        std::string command;
        Json args;
        std::string answer;
    } cases[] = {
        {"probe_file_codec", {{"path", clip().string()}, {"ffmpegPath", ffmpeg_path()}}, "OK \"h264\"\n"},
        {"regenerate_thumbnail",
         {{"videoId", id}, {"useQuadThumbnail", false}, {"ffmpegPath", ffmpeg_path()}},
         "ERR FFmpeg error: ["},
    };
    for (const auto& c : cases) {
        auto args = invoke(c.command, c.args);
        args.insert(args.begin(), {fmt::format("--as={}", kAddressSpace), fmt::format("--stack={}", kThreadStack), "--",
                                   RK_INVOKE_PATH});
        auto run = platform::run_process("prlimit", args, 120s);
        ASSERT_TRUE(run.has_value()) << run.error();
        EXPECT_TRUE(run->exit_code == 0 || run->exit_code == 1) << c.command << " ended with " << run->exit_code;
        const auto answer = run->out.find(c.answer);
        EXPECT_NE(answer, std::string::npos) << c.command << ": " << run->out.substr(0, 300);
        EXPECT_LT(run->out.size(), 2 * platform::kKeptErrorBytes) << c.command;
        EXPECT_TRUE(run->out.ends_with("the last words\n\n") || c.command != "regenerate_thumbnail");
    }
}

// With too little address space for a runner thread per processor, the core
// runs its tools on the threads it could make (it used to wait for ever).
TEST_F(ToolRuns, ACoreShortOfThreadsStillRunsItsTools) {
    tool("ffprobe", "printf 'h264\\n'");
    auto args = invoke("probe_file_codec", {{"path", clip().string()}, {"ffmpegPath", ffmpeg_path()}});
    args.insert(args.begin(),
                {fmt::format("--as={}", 100L << 20), fmt::format("--stack={}", 16L << 20), "--", RK_INVOKE_PATH});
    auto run = platform::run_process("prlimit", args, 60s);
    ASSERT_TRUE(run.has_value()) << run.error();
    EXPECT_EQ(run->exit_code, 0) << run->out.substr(0, 300);
    EXPECT_NE(run->out.find("OK \"h264\"\n"), std::string::npos) << run->out.substr(0, 300);
}

TEST_F(ToolRuns, ErrorTextsQuoteTheEndOfALongErrorOutput) {
    const auto id = register_clip();
    ASSERT_FALSE(id.empty());
    tool("ffmpeg", "head -c 3000000 /dev/zero | tr '\\0' 'x' >&2; printf '\\nthe last words\\n' >&2; exit 1");
    const Json args = {{"videoId", id}, {"useQuadThumbnail", false}, {"ffmpegPath", ffmpeg_path()}};
    auto run = platform::run_process(RK_INVOKE_PATH, invoke("regenerate_thumbnail", args), 60s);
    ASSERT_TRUE(run.has_value());
    const auto kept = platform::kKeptErrorBytes;
    const std::string expected = fmt::format("ERR FFmpeg error: [{} earlier bytes left out]\n{}\nthe last words\n\n",
                                             3000000 + 16 - kept, std::string(kept - 16, 'x'));
    const auto answer = run->out.find("ERR ");
    ASSERT_NE(answer, std::string::npos) << run->out.substr(0, 300);
    EXPECT_EQ(run->out.substr(answer), expected);
}

// The process (or zombie) `pid` is gone.
bool gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto state = line.find(") ");
    return state != std::string::npos && line[state + 2] == 'Z';
}

// The core killed with kill -9 while a probe hangs, started from the main
// thread (probe_file_codec) and from a worker thread (add_video_files).
TEST_F(ToolRuns, ChildrenDieWithTheCore) {
    const fs::path pid_file = dir.path() / "child.pid";
    // A probe that never ends, as one reading a stalled source.
    tool("ffprobe", fmt::format("echo $$ > '{0}.tmp'; mv '{0}.tmp' '{0}'; exec sleep 600", pid_file.string()));
    std::ofstream(clip()) << "not really";
    const std::pair<std::string, Json> cases[] = {
        {"probe_file_codec", {{"path", clip().string()}, {"ffmpegPath", ffmpeg_path()}}},
        {"add_video_files",
         {{"paths", {clip().string()}},
          {"useQuadThumbnail", false},
          {"hevcSupported", true},
          {"ffmpegPath", ffmpeg_path()}}},
    };
    for (const auto& [command, args] : cases) {
        fs::remove(pid_file);
        auto core = std::async(std::launch::async, [this, &command, &args] {
            return platform::run_process(RK_INVOKE_PATH, invoke(command, args), 60s);
        });
        ASSERT_TRUE(test::wait_for_state([&] { return fs::exists(pid_file); }))
            << command << ": the probe never started";
        pid_t child = 0;
        std::ifstream(pid_file) >> child;
        ASSERT_GT(child, 0);
        // The core is the child's parent: kill it as a crash would.
        pid_t core_pid = 0;
        {
            std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
            std::string line;
            std::getline(stat, line);
            core_pid = std::stoi(line.substr(line.find(") ") + 4));
        }
        ASSERT_GT(core_pid, 1);
        ASSERT_EQ(::kill(core_pid, SIGKILL), 0);
        core.get();
        EXPECT_TRUE(test::wait_for_state([&] { return gone(child); })) << command << ": the probe outlived the core";
        ::kill(child, SIGKILL);
    }
}

}  // namespace
}  // namespace rk
