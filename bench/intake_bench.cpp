// Drives the intake code for bench/intake.sh:
//   intake_bench probe FFMPEG CLIP...     duration, resolution and a
//                                         single-frame thumbnail of each clip,
//                                         one clip after another
//   intake_bench register FFMPEG CLIP...  add_video_files of the clips into a
//                                         fresh library (single thumbnails)
//   probe-quad, register-quad             the same with four-frame thumbnails
//   intake_bench regenerate FFMPEG CLIP...
//                                         the clips registered, then their
//                                         four-frame thumbnails made again by
//                                         regenerate_thumbnail one record after
//                                         another and by one
//                                         regenerate_thumbnails batch
//   intake_bench count                    count_unregistered_per_folder over
//                                         1,000 folders of 100 files each,
//                                         against a library of 100,000 records
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

#include "app/startup.hpp"
#include "commands/dispatcher.hpp"
#include "null_host.hpp"
#include "scanner/probes.hpp"
#include "scanner/thumbnails.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scratch folder that lives as long as the object. The process id in its name keeps two runs at
// the same time apart. Declare it before the ProgramState that uses it: locals are destroyed in
// reverse, so the library is closed before its folder is removed.
class TempFolder {
public:
    TempFolder() : path_(fs::temp_directory_path() / fmt::format("rk-intake-bench-{}", ::getpid())) {
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Turns the dispatcher's callback into a return value. This relies on the reply arriving before
// command_dispatcher returns, which NullHost allows by running tasks inline. With a host that
// queued them, the callback would write to an answer that no longer exists.
rk::CommandReply invoke(rk::ProgramState& state, const std::string& command, rk::Json args) {
    rk::bench::NullHost host;
    rk::CommandReply answer;
    rk::command_dispatcher(
        {command, std::move(args)}, [&](rk::CommandReply reply) { answer = std::move(reply); }, &state, host);
    return answer;
}

std::unique_ptr<rk::ProgramState> open_library(const fs::path& folder) {
    rk::bench::NullHost host;
    auto state = rk::open_program_state(folder, host.log());
    if (!state) {
        std::cerr << state.error() << '\n';
        std::exit(1);
    }
    // Moves the pointer out of the expected, so the caller becomes the only owner of the state.
    return std::move(*state);
}

// The three steps run in turn for each clip, and the first clip with a failed step ends the run
// with status 1.
int probe(const std::string& ffmpeg, std::vector<std::string> clips, bool quad) {
    TempFolder out;
    for (const auto& clip : clips) {
        const auto duration = rk::get_duration(clip, ffmpeg);
        const auto resolution = rk::get_resolution(clip, ffmpeg);
        // Without a duration the thumbnail is still tried, at 0, and the check below then fails
        // the clip. The output name keeps the clip's extension, so a.mp4 becomes a.mp4.webp and
        // does not collide with a.mkv.
        const auto made =
            rk::make_thumbnail_with_mode(clip, (out.path() / (fs::path(clip).filename().string() + ".webp")).string(),
                                         duration.value_or(0), quad, ffmpeg, rk::kMidThumbnails);
        if (!duration || !resolution || !made) {
            std::cerr << clip << ": a run failed\n";
            return 1;
        }
    }
    return 0;
}

// Registers the clips through the real command in an empty library. Nothing is timed here; only
// the exit status tells the result.
int register_clips(const std::string& ffmpeg, std::vector<std::string> clips, bool quad) {
    TempFolder data;
    auto state = open_library(data.path());
    const auto answer =
        invoke(*state, "add_video_files",
               {{"paths", clips}, {"useQuadThumbnail", quad}, {"hevcSupported", true}, {"ffmpegPath", ffmpeg}});
    // The body is parsed only on success, as a failure may carry plain text.
    const rk::Json lists = answer.ok ? rk::Json::parse(answer.body) : rk::Json();
    // The answer is an array of lists. The run counts as good when the first list is as long as
    // the clip list and the fifth is empty. answer.ok is tested first, so the lists are not
    // indexed after a failure.
    if (!answer.ok || lists[0].size() != clips.size() || !lists[4].empty()) {
        std::cerr << "registration failed: " << answer.body << '\n';
        return 1;
    }
    return 0;
}

// The steady clock is not moved by changes of the system time. Whatever work returns is dropped,
// so callers pass results out through captured variables.
double seconds_of(auto&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Compares two ways to remake the same thumbnails. Registration happens outside both timings, and
// a failure in either way suppresses the figures.
int regenerate(const std::string& ffmpeg, const std::vector<std::string>& clips) {
    TempFolder data;
    auto state = open_library(data.path());
    const auto registered =
        invoke(*state, "add_video_files",
               {{"paths", clips}, {"useQuadThumbnail", false}, {"hevcSupported", true}, {"ffmpegPath", ffmpeg}});
    // The first list of the answer holds the new ids. A failed call leaves this empty, which the
    // size check below catches when there are clips.
    const std::vector<std::string> ids = registered.ok ? rk::Json::parse(registered.body)[0] : rk::Json::array();
    if (ids.size() != clips.size()) {
        std::cerr << "registration failed: " << registered.body << '\n';
        return 1;
    }
    bool failed = false;
    const double one_by_one = seconds_of([&] {
        for (const auto& id : ids) {
            // `|=` on bool evaluates its right side even when failed is already true, so a failure
            // does not shorten the loop.
            failed |= !invoke(*state, "regenerate_thumbnail",
                              {{"videoId", id}, {"useQuadThumbnail", true}, {"ffmpegPath", ffmpeg}})
                           .ok;
        }
    });
    const double batch = seconds_of([&] {
        const auto answer = invoke(*state, "regenerate_thumbnails",
                                   {{"videoIds", ids}, {"useQuadThumbnail", true}, {"ffmpegPath", ffmpeg}});
        // The batch can succeed as a whole while single records fail, so the body is searched too.
        // The pattern includes the opening quote of a text value: `"error":null` does not match.
        failed |= !answer.ok || answer.body.find("\"error\":\"") != std::string::npos;
    });
    if (failed) {
        std::cerr << "a regeneration failed\n";
        return 1;
    }
    // The batch figure is printed first although it was measured second; a reader of this line
    // depends on that order.
    std::cout << fmt::format("{:.2f} {:.2f}\n", batch, one_by_one);
    return 0;
}

// Builds a tree of 100,000 empty files and a library that knows half of them, then times one call.
// The sum of the counts is checked, so a fast but wrong answer is not reported.
int count() {
    constexpr int kFolders = 1'000, kFilesPerFolder = 100;
    TempFolder work;
    std::vector<std::string> folders;
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = work.path() / "media" / fmt::format("folder {:04}", f);
        fs::create_directories(folder);
        folders.push_back(folder.string());
        // The temporary stream creates an empty file and closes it at once, so no handles pile up.
        for (int i = 0; i < kFilesPerFolder; ++i) std::ofstream(folder / fmt::format("clip {:03}.mp4", i));
    }
    // 100,000 records: every other file of the tree, and as many elsewhere.
    auto state = open_library(work.path() / "data");
    {
        // The lock belongs to this block and is released at its end, before the command below
        // works on the same database.
        auto db = state->db.lock();
        (void)db->execute_batch("BEGIN");
        // ?1 is used twice: the id also serves as the title.
        auto insert = db->prepare(
            "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at) "
            "VALUES (?1, ?1, 60, '', ?2, '2024-01-01T00:00:00+00:00')");
        // The quotient picks the folder and the remainder the file: 1234 is clip 034 in folder
        // 0012. Odd numbers go to paths outside the tree, which leaves the odd clips of each
        // folder unregistered.
        for (int n = 0; n < kFolders * kFilesPerFolder; ++n) {
            const std::string path =
                n % 2 == 0 ? fmt::format("{}/clip {:03}.mp4", folders[n / kFilesPerFolder], n % kFilesPerFolder)
                           : fmt::format("/elsewhere/{}.mp4", n);
            (void)insert->execute(fmt::format("id-{}", n), path);
        }
        // Replacing the statement with an empty one lets go of the prepared INSERT before the
        // COMMIT.
        insert = rk::DbResult<rk::Statement>(rk::Statement());
        (void)db->execute_batch("COMMIT");
    }
    // Only the command is timed; building the tree and the library is not.
    const auto start = Clock::now();
    const auto answer = invoke(*state, "count_unregistered_per_folder", {{"folderPaths", folders}});
    const std::chrono::duration<double> took = Clock::now() - start;
    const rk::Json counts = answer.ok ? rk::Json::parse(answer.body) : rk::Json();
    long total = 0;
    for (const auto& [folder, n] : counts.items()) total += n.get<long>();
    // 50 unregistered files in each of 1,000 folders must add up to 50,000.
    if (!answer.ok || total != kFolders * kFilesPerFolder / 2) {
        std::cerr << "count failed: " << answer.body.substr(0, 200) << '\n';
        return 1;
    }
    std::cout << fmt::format(
        "count_unregistered_per_folder, {} folders of {} files, 100,000 records: {:.3f} s (goal < 1 s)\n", kFolders,
        kFilesPerFolder, took.count());
    return 0;
}

}  // namespace

// count is matched first because it takes no further arguments. The other modes need at least the
// FFMPEG argument.
int main(int argc, char** argv) {
    std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "count") return count();
    const bool quad = mode.ends_with("-quad");
    // Cuts the five characters of "-quad", so probe-quad goes on as probe with quad set.
    if (quad) mode.resize(mode.size() - 5);
    if (argc >= 3 && (mode == "probe" || mode == "register" || mode == "regenerate")) {
        // argc is at least 3 here, so the range is valid. With no clips named it is empty.
        const std::vector<std::string> clips(argv + 3, argv + argc);
        if (mode == "regenerate") return regenerate(argv[2], clips);
        return mode == "probe" ? probe(argv[2], clips, quad) : register_clips(argv[2], clips, quad);
    }
    std::cerr << "usage: intake_bench probe[-quad]|register[-quad]|regenerate FFMPEG CLIP... | intake_bench count\n";
    return 2;
}
