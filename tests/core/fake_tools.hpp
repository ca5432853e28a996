#pragma once
// A folder with stand-in `ffprobe` and `ffmpeg` scripts: each run logs its
// arguments and answers what the test put under answers/. ffprobe picks the
// answer by what is asked (codec, duration, resolution, keyframes), ffmpeg
// by "ffmpeg"; an answer named after the input file's name comes first
// ("clip.mp4.codec.out" before "codec.out"). Files: <kind>.out (standard
// output), <kind>.err (standard error), <kind>.code (exit code); <kind>.sh
// is run first by sh with the last argument (its folder is answers/). ffmpeg
// writes the bytes of answers/ffmpeg.image (kTinyWebp unless the test put
// others there) to its last argument when it exits with 0, unless
// answers/ffmpeg.no-image exists.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace rk::test {

// An answer script (<kind>.sh) that takes `seconds`; each such run also
// notes how many of them were going at once (see peak_of_slow_runs).
inline std::string slow_run(double seconds) {
    return fmt::format(R"(running=${{0%/*}}/../running
mkdir -p "$running"
: > "$running/$$"
ls "$running" | wc -l >> "$running/../peaks"
sleep {}
rm -f "$running/$$"
)",
                       seconds);
}

// An ffmpeg answer script for `name` (an input file's name) that waits until
// `runs` ffmpeg runs, its own among them, have been logged, failing after
// 10 s: a run that hangs while the rest of its batch goes on.
inline std::string waits_for_ffmpeg_runs(const std::string& name, int runs) {
    return fmt::format(R"sh(log=${{0%/*}}/../ffmpeg.log
for _ in $(seq 100); do
  [ "$(tr -cd '\036' < "$log" | wc -c)" -ge {} ] && exit 0
  sleep 0.1
done
echo 1 > "${{0%/*}}/{}.ffmpeg.code"
)sh",
                       runs, name);
}

// An answer script that hangs: it writes the start of an image to its output,
// notes its process group in answers/../hung.pgid and waits; left alone it
// notes answers/../outlived after 60 s and ends, so that a batch that waits
// for it fails its test rather than hanging.
inline const std::string kHangs = R"sh(set -- "$1" $(sed 's/.*) //' /proc/$$/stat)
printf RIFF > "$1"
echo "$4" > "${0%/*}/../hung.pgid.tmp"
mv "${0%/*}/../hung.pgid.tmp" "${0%/*}/../hung.pgid"
sleep 60
: > "${0%/*}/../outlived"
)sh";

// An answer script that waits until a kHangs run has started (failing the
// wait after 10 s).
inline const std::string kWaitsForTheHungRun = R"sh(for _ in $(seq 100); do
  [ -f "${0%/*}/../hung.pgid" ] && exit 0
  sleep 0.1
done
)sh";

// A whole WebP image of 1x1 pixel.
inline const std::string kTinyWebp("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0\x2f\0\0\0\x10\x07\x10\x11\x11\x88\x88\xfe\x07\0",
                                   34);

class FakeTools {
public:
    FakeTools() {
        std::filesystem::create_directories(dir_.path() / "answers");
        answer("ffmpeg.image", kTinyWebp);
        for (const char* tool : {"ffprobe", "ffmpeg"}) {
            const auto path = dir_.path() / tool;
            std::ofstream(path) << kScript;
            std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        }
    }

    // What the commands receive as `ffmpegPath`.
    std::string ffmpeg_path() const { return (dir_.path() / "ffmpeg").string(); }

    void answer(const std::string& name, const std::string& content) {
        std::ofstream(dir_.path() / "answers" / name, std::ios::binary) << content;
    }

    // A file that answer scripts leave beside the tools (hung.pgid, outlived).
    std::filesystem::path left_file(const std::string& name) const { return dir_.path() / name; }

    // The most slow_run answers that were going at once.
    int peak_of_slow_runs() const {
        std::ifstream peaks(dir_.path() / "peaks");
        int peak = 0;
        for (int running = 0; peaks >> running;) peak = std::max(peak, running);
        return peak;
    }

    // Each run of `tool`, as its argument list.
    std::vector<std::vector<std::string>> runs(const std::string& tool) const {
        std::ifstream log(dir_.path() / (tool + ".log"), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        std::vector<std::vector<std::string>> runs;
        std::vector<std::string> args;
        std::string arg;
        for (char c : text) {
            if (c == '\x1f') {
                args.push_back(std::move(arg));
                arg.clear();
            } else if (c == '\x1e') {
                runs.push_back(std::move(args));
                args.clear();
            } else {
                arg += c;
            }
        }
        return runs;
    }

private:
    static constexpr const char* kScript = R"(#!/bin/sh
dir=${0%/*}
tool=${0##*/}
input=
previous=
entry=
us=$(printf '\037')
for arg do
  entry="$entry$arg$us"
  [ "$previous" = "-i" ] && [ -z "$input" ] && input=$arg
  previous=$arg
done
# One write per run: runs side by side must not mix their lines.
printf '%s\036' "$entry" >> "$dir/$tool.log"
last=$arg
case "$tool:$*" in
  ffmpeg:*) kind=ffmpeg; name=${input##*/} ;;
  *stream=codec_name*) kind=codec; name=${last##*/} ;;
  *format=duration*) kind=duration; name=${last##*/} ;;
  *stream=width,height*) kind=resolution; name=${last##*/} ;;
  *packet=pts_time,flags*) kind=keyframes; name=${last##*/} ;;
  *) kind=other; name= ;;
esac
answer() {
  if [ -f "$dir/answers/$name.$kind.$1" ]; then cat "$dir/answers/$name.$kind.$1"
  elif [ -f "$dir/answers/$kind.$1" ]; then cat "$dir/answers/$kind.$1"; fi
}
if [ -f "$dir/answers/$name.$kind.sh" ]; then sh "$dir/answers/$name.$kind.sh" "$last"
elif [ -f "$dir/answers/$kind.sh" ]; then sh "$dir/answers/$kind.sh" "$last"; fi
answer out
answer err >&2
code=$(answer code)
if [ "$kind" = ffmpeg ] && [ "${code:-0}" = 0 ] && [ ! -f "$dir/answers/ffmpeg.no-image" ]; then
  cat "$dir/answers/ffmpeg.image" > "$last"
fi
exit "${code:-0}"
)";

    TempDir dir_;
};

}  // namespace rk::test
