// Library commands killed part-way, as a crash or a forced quit ends them:
// at the next start the library must be sound and every record consistent.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "archive_test_support.hpp"
#include "child_invoke.hpp"
#include "exchange/manifest.hpp"
#include "fake_tools.hpp"
#include "library_test_support.hpp"

extern char** environ;

namespace rk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Kills spread over one run of the command, from its start to its end.
constexpr int kKills = 24;

// rk-invoke running one command on a data folder, its output discarded.
pid_t start_command(const fs::path& data, const std::string& command, const std::string& args) {
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    std::string program = RK_INVOKE_PATH, flag = "--data-dir", folder = data.string(), name = command, json = args;
    char* argv[] = {program.data(), flag.data(), folder.data(), name.data(), json.data(), nullptr};
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    return pid;
}

class InterruptedWrites : public test::LibraryTest {
protected:
    // A fresh library of run `n` in a folder of its own; `state` is open on it.
    fs::path fresh_library(int n) {
        const fs::path data = outside.path() / ("run-" + std::to_string(n));
        state.reset();
        auto opened = open_program_state(data, host.console);
        EXPECT_TRUE(opened.has_value());
        state = std::move(*opened);
        fs::create_directories(data / kThumbnailFolder);
        fs::create_directories(media());
        return data;
    }

    // Opens the library again, as the next start does.
    void restart(const fs::path& data) {
        state.reset();
        auto opened = open_program_state(data, host.console);
        ASSERT_TRUE(opened.has_value()) << opened.error();
        state = std::move(*opened);
        EXPECT_EQ(column("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(column("PRAGMA foreign_key_check"), "") << "links to records that are gone";
    }

    // Runs `command` on fresh libraries made by `seed`, killing it at kKills
    // moments spread over one whole run, and checks each with `check` after
    // a restart.
    void kill_repeatedly(const std::string& command, const std::string& args, const std::function<fs::path(int)>& seed,
                         const std::function<void(const fs::path&)>& check) {
        const fs::path timed = seed(-1);
        const auto started = Clock::now();
        int status = 0;
        ::waitpid(start_command(timed, command, args), &status, 0);
        const auto whole_run = Clock::now() - started;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << " fails even when left alone";
        for (int n = 0; n < kKills; ++n) {
            const fs::path data = seed(n);
            const pid_t pid = start_command(data, command, args);
            std::this_thread::sleep_for(whole_run * (n + 1) / kKills);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            restart(data);
            check(data);
            if (HasFailure()) return;  // one interrupted run tells enough
        }
    }
};

TEST_F(InterruptedWrites, DeletingVideosIsAllOrNothing) {
    constexpr int kVideos = 40;
    std::string ids;
    for (int v = 0; v < kVideos; ++v) ids += (ids.empty() ? "\"v" : ",\"v") + std::to_string(v) + "\"";
    const auto seed = [&](int n) {
        const fs::path data = fresh_library(n);
        sql("BEGIN");
        add_playlist("p");
        for (const char* tag : {"t1", "t2", "t3"}) add_tag(tag, "c");
        for (int v = 0; v < kVideos; ++v) {
            const std::string id = "v" + std::to_string(v);
            const fs::path thumbnail = data / kThumbnailFolder / (id + ".webp");
            write_file(thumbnail);
            add_video(id, (media() / (id + ".mp4")).string(), thumbnail.string());
            for (const char* tag : {"t1", "t2", "t3"}) link_tag(id, tag);
            add_entry("p", id, v);
        }
        sql("COMMIT");
        return data;
    };
    kill_repeatedly("delete_videos", "{\"videoIds\":[" + ids + "]}", seed, [&](const fs::path& data) {
        const auto left = count_rows("videos");
        ASSERT_TRUE(left == 0 || left == kVideos) << left << " of " << kVideos << " records left";
        if (left == 0) return;
        EXPECT_EQ(count_rows("video_tags"), 3 * kVideos) << "records stripped of their tags";
        EXPECT_EQ(count_rows("playlist_videos"), kVideos);
        for (int v = 0; v < kVideos; ++v)
            EXPECT_TRUE(fs::exists(data / kThumbnailFolder / ("v" + std::to_string(v) + ".webp"))) << v;
    });
}

TEST_F(InterruptedWrites, RenamingLeavesTheRecordOnItsFile) {
    const auto seed = [&](int n) {
        const fs::path data = fresh_library(n);
        fs::remove_all(media());
        write_file(media() / "clip.mp4", "content");
        add_video("clip", (media() / "clip.mp4").string());  // titled "clip"
        return data;
    };
    kill_repeatedly("rename_video", R"({"videoId":"clip","newName":"renamed"})", seed, [&](const fs::path&) {
        const std::string record = column("SELECT title || '|' || video_url FROM videos");
        const std::string files = names_in(media());
        ASSERT_TRUE(files == "clip.mp4" || files == "renamed.mp4") << files;
        const std::string title = fs::path(files).stem().string();
        EXPECT_EQ(record, title + "|" + (media() / files).string()) << "the record names a file that is not there";
    });
}

// An import killed at each step of putting its images in place, after its
// rows were committed: the next start finishes the swap, so every record
// names an image that is there, and clears what imports left behind.
TEST_F(InterruptedWrites, AnImportCutShortAfterItsCommitGetsItsImagesAtTheNextStart) {
    const std::string source = "/elsewhere/data";
    LibraryExport manifest;
    manifest.exported_at = "2024-01-01T00:00:00+00:00";
    manifest.source_app_data_dir = source;
    manifest.videos = {{"new", "new", 60, source + "/thumbnails/new.webp", "/m/new.mp4", "2024-01-01T00:00:00+00:00", 0,
                        std::nullopt, std::nullopt, "video", std::nullopt, std::nullopt, false, false}};
    manifest.tags = {{"tag", "tag", "c", source + "/card_thumbnails/card.webp"}};
    const fs::path archive = outside.path() / "library.zip";
    test::write_zip(archive, {{"rkp_export.json", serialize_library_export(manifest), true},
                              {"thumbnails/new.webp", "new thumb"},
                              {"card_thumbnails/card.webp", "new card"}});
    const std::string args = R"({"inputPath":)" + Json(archive.string()).dump() + R"(,"pathMappings":[]})";

    // The swap renames four times: each folder out of the way, then its successor in.
    for (int kill_at = 1; kill_at <= 4; ++kill_at) {
        const fs::path data = fresh_library(kill_at);
        write_file(data / kThumbnailFolder / "old.webp", "old thumb");
        add_video("old", "/m/old.mp4", (data / kThumbnailFolder / "old.webp").string());
        const auto run = test::run_invoke(
            data, "import_library", args,
            {.environment = {"LD_PRELOAD=" RK_KILL_AT_RENAME_PATH, "RK_KILL_AT_RENAME=" + std::to_string(kill_at)}});
        ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL) << kill_at << ": " << run.output;
        // As an import killed earlier leaves it.
        write_file(data / (std::string(kImportStagingPrefix) + "left") / kThumbnailFolder / "x.webp");
        restart(data);
        EXPECT_EQ(column("SELECT id FROM videos"), "new") << kill_at;
        const fs::path thumbnail = column("SELECT thumbnail_url FROM videos");
        const fs::path card = column("SELECT representative_thumbnail FROM tags");
        EXPECT_EQ(read_file(thumbnail), "new thumb") << kill_at;
        EXPECT_EQ(read_file(card), "new card") << kill_at;
        EXPECT_EQ(names_in(data / kThumbnailFolder), "new.webp") << kill_at;
        EXPECT_EQ(names_in(data / kCardImageFolder), "card.webp") << kill_at;
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_FALSE(entry.path().filename().string().starts_with(kImportStagingPrefix))
                << kill_at << ": " << entry.path();
    }
}

TEST_F(InterruptedWrites, AnExportLeavesNoTemporaryArchiveBehind) {
    const fs::path exports = outside.path() / "exports";
    const auto seed = [&](int n) {
        const fs::path data = fresh_library(n);
        fs::remove_all(exports);
        fs::create_directories(exports);
        sql("BEGIN");
        for (int v = 0; v < 40; ++v) {
            const std::string id = "v" + std::to_string(v);
            const fs::path thumbnail = data / kThumbnailFolder / (id + ".webp");
            write_file(thumbnail, std::string(256 << 10, static_cast<char>('a' + v % 26)));
            add_video(id, (media() / (id + ".mp4")).string(), thumbnail.string());
        }
        sql("COMMIT");
        return data;
    };
    const std::string args =
        fmt::format(R"({{"outputPath":"{}","includeThumbnails":true}})", (exports / "library.zip").string());
    kill_repeatedly("export_library", args, seed, [&](const fs::path& data) {
        const std::string left = names_in(exports);
        EXPECT_TRUE(left.empty() || left == "library.zip") << left;
        EXPECT_FALSE(fs::exists(data / kExportNote));
    });
}

// A batch killed on its slow first file, once the later files' images were
// made ahead of their turns: those stay unfinished until their rows are in,
// so the next start leaves no image without a row, and the batch run again
// leaves one image per row. Single-frame and four-frame thumbnails alike.
TEST_F(InterruptedWrites, ABatchKilledMidwayLeavesNoImageWithoutARow) {
    for (const bool quad : {false, true}) {
        const fs::path data = fresh_library(quad ? 1 : 0);
        test::FakeTools tools;
        tools.answer("duration.out", "10\n");
        // Slow once the four later images are written.
        tools.answer("first.mp4.ffmpeg.sh", R"sh(for _ in $(seq 300); do
  [ "$(find "${1%/*}" -type f -size 34c | wc -l)" -ge 4 ] && break
  sleep 0.1
done
: > "${0%/*}/../ready"
sleep 60
)sh");
        std::vector<std::string> paths;
        for (const char* name : {"first.mp4", "b.mp4", "c.mkv", "d.mov", "e.mp4"}) {
            write_file(media() / name);
            paths.push_back((media() / name).string());
        }
        const Json args = {
            {"paths", paths}, {"useQuadThumbnail", quad}, {"hevcSupported", true}, {"ffmpegPath", tools.ffmpeg_path()}};
        const pid_t pid = start_command(data, "add_video_files", args.dump());
        test::wait_for_state([&] { return fs::exists(tools.left_file("ready")); });
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ASSERT_TRUE(fs::exists(tools.left_file("ready"))) << quad << ": the later images were never made";

        restart(data);
        EXPECT_EQ(count_rows("videos"), 0) << quad;
        EXPECT_EQ(names_in(data / kThumbnailFolder), "") << quad;
        fs::remove(tools.left_file("answers/first.mp4.ffmpeg.sh"));
        const Json lists = invoke_ok("add_video_files", args.dump());
        ASSERT_EQ(lists[0].size(), 5u) << quad;
        EXPECT_EQ(names_in(data / kThumbnailFolder), column("SELECT id || '.webp' FROM videos ORDER BY id || '.webp'"))
            << quad;
    }
}

TEST_F(InterruptedWrites, StartRemovesTemporaryFilesOfUnfinishedWrites) {
    const fs::path data = fresh_library(0);
    const struct {
        fs::path path;
        bool left;
    } files[] = {
        {data / kThumbnailFolder / ".v1.webp.1a2b3c4d0001.partial.webp", false},  // an ffmpeg run
        {data / kThumbnailFolder / ".v1.webp.0b9c.partial", false},               // a pasted image
        {data / ".rename-in-progress.json.0b9c.partial", false},
        {data / kBackupFolder / ".reelkeep.db.backup-20240101-000000.partial", false},  // a backup
        {data / kBackupFolder / ".reelkeep.db.backup-20240101-000000.partial-journal", false},
        {data / kBackupFolder / "reelkeep.db.backup-20231231-000000", true},
        {data / kThumbnailFolder / "v1.webp", true},
        {data / kThumbnailFolder / "notes.partial", true},  // not a name the core gives
        {media() / ".clip.mp4.0b9c.partial", true},         // no export of ours
    };
    for (const auto& file : files) write_file(file.path);
    restart(data);
    for (const auto& file : files) EXPECT_EQ(fs::exists(file.path), file.left) << file.path;
}

}  // namespace
}  // namespace rk
