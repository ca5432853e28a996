// Drives the intake code for bench/intake.sh:
//   intake_bench probe FFMPEG CLIP...   duration, resolution and a
//                                       single-frame thumbnail of each clip
#include <filesystem>
#include <iostream>
#include <string_view>

#include "scanner/probes.hpp"
#include "scanner/thumbnails.hpp"

namespace {

int probe(const std::string& ffmpeg, int count, char** clips) {
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "rk-intake-bench";
    std::filesystem::create_directories(out);
    for (int i = 0; i < count; ++i) {
        const std::string clip = clips[i];
        const auto duration = rk::get_duration(clip, ffmpeg);
        const auto resolution = rk::get_resolution(clip, ffmpeg);
        const auto made = rk::generate_thumbnail_with_mode(
            clip, (out / (std::filesystem::path(clip).filename().string() + ".webp")).string(), duration.value_or(0),
            false, ffmpeg, rk::kMidThumbnails);
        if (!duration || !resolution || !made) {
            std::cerr << clip << ": a run failed\n";
            return 1;
        }
    }
    std::filesystem::remove_all(out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string_view(argv[1]) == "probe") {
        std::cout.setstate(std::ios::failbit);  // the generator's own line per clip
        return probe(argv[2], argc - 3, argv + 3);
    }
    std::cerr << "usage: intake_bench probe FFMPEG CLIP...\n";
    return 2;
}
