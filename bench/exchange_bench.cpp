// Library exchange benchmark helper (bench/exchange.sh drives it).
//
// exchange_bench generate DIR   a library in DIR: 100,000 records, 500 tags,
//                               300,000 tag links, 50 playlists of 1,000
//                               entries, 1,000 folder cards, 10,000 thumbnails
//                               of about 30 KB and 100 card images
// exchange_bench measure CMD... runs CMD and prints "SECONDS PEAK_RSS_KIB CPU_SECONDS"
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "core/data_layout.hpp"
#include "null_host.hpp"

namespace {

namespace fs = std::filesystem;

// The counts fix the size of the library and also act as moduli for the generated values. A change
// here shifts which tags, playlists and folders a record falls into.
constexpr int kVideos = 100'000;
constexpr int kThumbnails = 10'000;
// A middle value: generate draws each size between 28,672 and 32,767 bytes.
constexpr int kThumbnailBytes = 30 * 1024;
constexpr int kTags = 500;
constexpr int kCategories = 20;
constexpr int kTagsPerVideo = 3;
constexpr int kPlaylists = 50;
constexpr int kPlaylistSize = 1'000;
constexpr int kFolders = 1'000;
constexpr int kCardImages = 100;

// Ends the process on the first database error. std::exit runs no destructors of local objects, so
// generate never reaches its COMMIT after a failed insert.
void must(const rk::DbResult<void>& done) {
    if (!done) {
        std::cerr << "exchange_bench: " << done.error().message << '\n';
        std::exit(1);
    }
}

// The arguments fill ?1, ?2 and so on in the order given, so each call has to follow the column
// order of its INSERT. On success the value of execute is dropped.
template <class... Args>
void run(rk::Statement& stmt, const Args&... args) {
    auto done = stmt.execute(args...);
    if (!done) must(std::unexpected(done.error()));
}

// must does not return when handed an error, so the dereference below is reached only with a
// prepared statement.
rk::Statement prepared(rk::Database& db, const char* sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) must(std::unexpected(stmt.error()));
    return std::move(*stmt);
}

// The ids are computed from the index, so link and playlist rows can name a record without reading
// it back. Index 255 gives 000000ff-0000-4000-8000-0000000000ff; the second group (0000, 1111,
// 2222) keeps records, tags and playlists apart.
std::string video_id(int i) { return fmt::format("{:08x}-0000-4000-8000-{:012x}", i, i); }
std::string tag_id(int i) { return fmt::format("{:08x}-1111-4000-8000-{:012x}", i, i); }
std::string playlist_id(int i) { return fmt::format("{:08x}-2222-4000-8000-{:012x}", i, i); }

// Pictures are compressed data already: random bytes stand in for them.
void write_image(const fs::path& path, std::size_t bytes, std::mt19937& random) {
    std::string content(bytes, '\0');
    // One draw per byte, of which the cast keeps the low eight bits. The generator comes by
    // reference, so each picture continues the sequence and differs from the one before.
    for (auto& c : content) c = static_cast<char>(random());
    // The stream is a temporary: it is flushed and closed at the end of this statement.
    std::ofstream(path, std::ios::binary) << content;
}

int generate(const fs::path& data) {
    rk::bench::NullHost host;
    auto state = rk::open_program_state(data, host.log());
    if (!state) {
        std::cerr << state.error() << '\n';
        return 1;
    }
    const fs::path thumbnails = data / rk::kThumbnailFolder, cards = data / rk::kCardImageFolder;
    fs::create_directories(thumbnails);
    fs::create_directories(cards);
    // A fixed seed makes sizes and picture bytes the same on each run, so that figures from
    // different runs can be compared.
    std::mt19937 random(42);
    auto db = (*state)->db.lock();
    // One transaction spans all the inserts. Without it each of the several hundred thousand rows
    // would be committed on its own.
    must(db->execute_batch("BEGIN"));
    auto video = prepared(*db,
                          "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating, "
                          "resolution, file_size, media_type, artist, album) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                          "?9, ?10, ?11, ?12)");
    for (int i = 0; i < kVideos; ++i) {
        // Records 0, 10, 20 and so on are audio, 10,000 in all. They have an artist and an album
        // but no resolution; the others have it the other way round.
        const bool audio = i % 10 == 0;
        // Everything derives from i. Record 12345 is a video in folder 0345 with a duration of
        // 2405, a rating of 1 and the time 2024-10-26T09:45:00.345. The day stays within 1 to 28,
        // which exists in every month.
        run(video, video_id(i), fmt::format("Recording {:06} — 夏の旅行 take {}", i, i % 7),
            std::int64_t{60 + i % 5000}, (thumbnails / (video_id(i) + ".webp")).string(),
            fmt::format("/media/library/folder {:04}/clip {:06}.{}", i % kFolders, i, audio ? "mp3" : "mp4"),
            fmt::format("2024-{:02}-{:02}T{:02}:{:02}:00.{:03}+00:00", 1 + i % 12, 1 + i % 28, i % 24, i % 60,
                        i % 1000),
            std::int32_t{i % 7 - 3}, audio ? std::optional<std::string>() : std::optional<std::string>("1920x1080"),
            std::int64_t{1'000'000 + i}, std::string(audio ? "audio" : "video"),
            audio ? std::optional<std::string>("Artist") : std::nullopt,
            audio ? std::optional<std::string>("Album") : std::nullopt);
    }
    auto tag = prepared(*db, "INSERT INTO tags (id, name, category, representative_thumbnail) VALUES (?1, ?2, ?3, ?4)");
    // 500 tags over 20 categories make 25 per category. Tags 0 to 99 name a card image, the rest
    // store null.
    for (int t = 0; t < kTags; ++t)
        run(tag, tag_id(t), fmt::format("tag {}", t), fmt::format("category {}", t % kCategories),
            t < kCardImages ? std::optional<std::string>((cards / fmt::format("tag-{}.webp", t)).string())
                            : std::nullopt);
    auto link = prepared(*db, "INSERT INTO video_tags (video_id, tag_id) VALUES (?1, ?2)");
    // The offsets 0, 131 and 262 give a record three different tags: record 1 gets 7, 138 and 269.
    // As 7 and 500 share no factor, the links spread evenly, 600 to a tag.
    for (int i = 0; i < kVideos; ++i)
        for (int k = 0; k < kTagsPerVideo; ++k) run(link, video_id(i), tag_id((i * 7 + k * 131) % kTags));
    auto playlist = prepared(*db, "INSERT INTO playlists (id, name, created_at) VALUES (?1, ?2, ?3)");
    auto entry = prepared(*db, "INSERT INTO playlist_videos (playlist_id, video_id, position) VALUES (?1, ?2, ?3)");
    for (int p = 0; p < kPlaylists; ++p) {
        run(playlist, playlist_id(p), fmt::format("playlist {}", p), std::string("2024-01-01T00:00:00+00:00"));
        // Within a playlist k * 97 reaches at most 96,903, below the 100,000 records, so no record
        // appears twice. Entry 2 of playlist 1 is record 1999 + 194 = 2193.
        for (int k = 0; k < kPlaylistSize; ++k)
            run(entry, playlist_id(p), video_id((p * 1999 + k * 97) % kVideos), std::int64_t{k});
    }
    auto folder = prepared(*db, "INSERT INTO folder_thumbnails (folder_path, thumbnail_path) VALUES (?1, ?2)");
    // The folder path is spelled exactly as in the video_url values above, so that each card
    // belongs to a folder that has records.
    for (int f = 0; f < kFolders; ++f)
        run(folder, fmt::format("/media/library/folder {:04}", f),
            (cards / fmt::format("folder-{}.webp", f % kCardImages)).string());
    // The pictures are written after the commit, so a failed insert ends the program before any of
    // them is made.
    must(db->execute_batch("COMMIT"));

    for (int i = 0; i < kThumbnails; ++i)
        write_image(thumbnails / (video_id(i) + ".webp"), kThumbnailBytes - 2048 + random() % 4096, random);
    for (int c = 0; c < kCardImages; ++c) write_image(cards / fmt::format("tag-{}.webp", c), 20 * 1024, random);
    return 0;
}

// Runs the command in a child process and reads its usage from wait4. argv must end with a null
// pointer, as execvp requires; the tail of main's own argv does.
int measure(char** argv) {
    // Started before the fork, so the elapsed time includes creating the process and loading the
    // program.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // The command's own output is thrown away so that the one line of figures stands alone on
        // standard output. Its standard error stays visible.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv);
        // Reached only if execvp failed. _exit skips the exit handlers and stream buffers copied
        // from the parent, and the non-zero status makes the parent report a failure.
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    // A child killed by a signal has no exit status, so WIFEXITED is tested first. No figures are
    // printed for a failed command.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "exchange_bench: " << argv[0] << " failed\n";
        return 1;
    }
    // 1 second and 250,000 microseconds become 1.25.
    const auto cpu = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    // User and system time are summed over all threads, so the third figure can exceed the first.
    std::cout << fmt::format("{:.3f} {} {:.3f}\n", seconds.count(), usage.ru_maxrss,
                             cpu(usage.ru_utime) + cpu(usage.ru_stime));
    return 0;
}

}  // namespace

// Exit status 2 means a wrong command line, 1 a failed run.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 3) return generate(argv[2]);
    if (mode == "measure" && argc > 2) return measure(argv + 2);
    std::cerr << "usage: exchange_bench generate DIR | measure COMMAND...\n";
    return 2;
}
