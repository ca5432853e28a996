#pragma once
// Media files made by the real ffmpeg at test time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace rk::test {

inline constexpr const char* kRealFfmpeg = "/usr/bin/ffmpeg";

// Runs the real ffmpeg quietly with `args` and expects success.
inline void run_real_ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"-v", "error", "-y"});
    auto run = platform::run_process(kRealFfmpeg, args, std::chrono::seconds(120));
    ASSERT_TRUE(run.has_value()) << run.error();
    ASSERT_TRUE(run->succeeded()) << run->err;
}

// A test-pattern video of `seconds` at 320x240, one key frame a second.
inline std::string make_video(const std::filesystem::path& path, int seconds, const std::string& codec = "libx264") {
    std::vector<std::string> args{"-f",       "lavfi",
                                  "-i",       "testsrc=size=320x240:rate=10",
                                  "-t",       std::to_string(seconds),
                                  "-c:v",     codec,
                                  "-preset",  "ultrafast",
                                  "-g",       "10",
                                  "-pix_fmt", "yuv420p"};
    if (codec == "libx265") args.insert(args.end(), {"-x265-params", "log-level=error"});
    args.push_back(path.string());
    run_real_ffmpeg(args);
    return path.string();
}

// A sine tone of `seconds`, its container chosen by the extension.
inline std::string make_audio(const std::filesystem::path& path, int seconds) {
    run_real_ffmpeg(
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100", "-t", std::to_string(seconds), path.string()});
    return path.string();
}

}  // namespace rk::test
