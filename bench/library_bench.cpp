// Library benchmark: a generated library of 100,000 records, 500 tags in 20
// categories, 300,000 tag links and 50 playlists of 1,000 entries. Each
// listing command runs through the dispatcher and is set beside the time it
// takes merely to step through the rows of the same queries.
//
// library_bench [--runs N] [--keep DIR] [--only COMMAND]
#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "commands/dispatcher.hpp"
#include "core/data_layout.hpp"
#include "core/timestamps.hpp"
#include "library/video_listing.hpp"
#include "null_host.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The counts are also the moduli of the generated values, so a change alters how records spread
// over folders, tags and playlists. A library kept with --keep has to be generated again to match
// them.
constexpr int kVideos = 100'000;
constexpr int kFolders = 1'000;
constexpr int kTags = 500;
constexpr int kCategories = 20;
constexpr int kTagsPerVideo = 3;
constexpr int kPlaylists = 50;
constexpr int kPlaylistSize = 1'000;

// Ends the process with status 1 on an error and returns otherwise. Callers use it to turn any
// failed result into an exit.
void must(const rk::DbResult<void>& done) {
    if (!done) {
        std::cerr << "library_bench: " << done.error().message << '\n';
        std::exit(1);
    }
}

// The return is reached only with a valid statement, since must exits on the error.
rk::Statement prepared(rk::Database& db, std::string_view sql) {
    auto stmt = db.prepare(sql);
    if (!stmt) must(std::unexpected(stmt.error()));
    return std::move(*stmt);
}

// Binds the arguments to ?1, ?2 and so on, then steps once, which is enough to complete an INSERT.
// The loops of generate call this again and again on one prepared statement, which saves parsing
// the SQL for each row.
template <class... Args>
void run(rk::Statement& stmt, const Args&... args) {
    must(stmt.bind_all(args...));
    auto row = stmt.step();
    if (!row) must(std::unexpected(row.error()));
}

// The index fills the first and last groups in hexadecimal: record 255 is
// 000000ff-0000-4000-8000-0000000000ff. Links and playlist entries recompute the id instead of
// looking it up.
std::string video_id(int i) { return fmt::format("{:08x}-0000-4000-8000-{:012x}", i, i); }
std::string tag_id(int i) { return fmt::format("{:08x}-1111-4000-8000-{:012x}", i, i); }

// Writes the library straight into the database, and the media files (empty)
// into `media`, so that the missing-file check tests real paths.
void generate(rk::Database& db, const fs::path& media) {
    // The fixed seed repeats the same sequence of draws on each run.
    std::mt19937 random(42);
    // The folders must exist before the loop below, because O_CREAT makes a file but not its
    // directories.
    for (int f = 0; f < kFolders; ++f) fs::create_directories(media / fmt::format("folder {:04}", f));
    // All rows go into one transaction; otherwise each insert would pay for a commit of its own.
    must(db.execute_batch("BEGIN"));
    auto video = prepared(
        db,
        "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating, resolution, "
        "file_size, media_type, artist, album, last_position) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
        "?12, ?13)");
    for (int i = 0; i < kVideos; ++i) {
        // One record in ten is audio, with artist and album set and the resolution null.
        const bool audio = i % 10 == 0;
        // The quotes and the multi-byte characters make the listing commands escape and carry more
        // than plain ASCII. The title is also the file name below.
        const std::string title = fmt::format("Recording {:06} — 夏の旅行 \"take {}\"", i, i % 7);
        const std::string path =
            (media / fmt::format("folder {:04}", i % kFolders) / (title + (audio ? ".mp3" : ".mp4"))).string();
        // Gives times from September 2020 to November 2023 in no particular order, so sorting by
        // creation date has real work to do. The milliseconds come from i.
        const std::int64_t seconds = 1'600'000'000 + static_cast<std::int64_t>(random() % 100'000'000);
        const std::string created =
            rk::format_timestamp(rk::Timestamp(std::chrono::seconds(seconds) + std::chrono::milliseconds(i % 1000)));
        const std::optional<std::string> artist = audio ? std::optional<std::string>("Artist") : std::nullopt;
        // The rating is cast to a signed type before 3 is taken away: the generator's values are
        // unsigned, and 0 - 3 would wrap to a huge number. The result lies between -3 and 3. The
        // artist value is passed twice, the second time as the album.
        run(video, video_id(i), title, static_cast<std::int64_t>(random() % 7200),
            (media / ".thumbnails" / (video_id(i) + ".webp")).string(), path, created,
            static_cast<std::int32_t>(random() % 7) - 3,
            audio ? std::optional<std::string>() : std::optional<std::string>("1920x1080"),
            static_cast<std::int64_t>(random() % 4'000'000'000LL), std::string(audio ? "audio" : "video"), artist,
            artist, static_cast<double>(random() % 1000) / 10.0);
        ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    auto tag = prepared(db, "INSERT INTO tags (id, name, category) VALUES (?1, ?2, ?3)");
    // Tags go round the categories in turn, 25 to each: tags 3, 23 and 43 share category 03.
    for (int t = 0; t < kTags; ++t)
        run(tag, tag_id(t), fmt::format("タグ {}", t), fmt::format("category {:02}", t % kCategories));
    auto link = prepared(db, "INSERT INTO video_tags (video_id, tag_id) VALUES (?1, ?2)");
    // The steps of 131 give a record three different tags; record 100 gets 200, 331 and 462. Over
    // all records each tag receives 600 links.
    for (int i = 0; i < kVideos; ++i)
        for (int k = 0; k < kTagsPerVideo; ++k) run(link, video_id(i), tag_id((i * 7 + k * 131) % kTags));
    auto playlist = prepared(db, "INSERT INTO playlists (id, name, created_at) VALUES (?1, ?2, ?3)");
    auto entry = prepared(db, "INSERT INTO playlist_videos (playlist_id, video_id, position) VALUES (?1, ?2, ?3)");
    for (int p = 0; p < kPlaylists; ++p) {
        const std::string id = fmt::format("playlist-{:02}", p);
        run(playlist, id, fmt::format("Playlist {}", p), fmt::format("2024-01-{:02}T00:00:00+00:00", p % 28 + 1));
        // j * 97 stays below 100,000, so a playlist holds no record twice. The 1,999 per playlist
        // shifts the start: entry 1 of playlist 2 is record 3998 + 97 = 4095.
        for (int j = 0; j < kPlaylistSize; ++j)
            run(entry, id, video_id((p * 1'999 + j * 97) % kVideos), static_cast<std::int64_t>(j));
    }
    must(db.execute_batch("COMMIT"));
}

double milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

// Takes a copy so that sorting leaves the caller's samples alone. With an even count the two
// middle values are averaged: 4, 1, 3, 2 gives 2.5. The list must not be empty, which main ensures
// by making at least one run.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Steps through every row of `queries`, reading nothing: the floor of any
// command built on them.
std::size_t step_rows(rk::Database& db, const std::vector<std::string>& queries) {
    std::size_t rows = 0;
    for (const std::string& sql : queries) {
        // Preparing falls inside the caller's timing, so the floor covers parsing the SQL as well
        // as stepping.
        auto stmt = prepared(db, sql);
        for (;;) {
            auto row = stmt.step();
            // Two checks for two outcomes: an empty result is a database error and ends the
            // program, while a false value inside it means the rows are used up.
            if (!row) must(std::unexpected(row.error()));
            if (!*row) break;
            ++rows;
        }
    }
    return rows;
}

// Pairs a command with the SQL it is measured against. The command name is also what --only
// matches and the label of the printed line.
struct Listing {
    const char* command;
    std::vector<std::string> queries;  // the statements the command runs
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    std::optional<fs::path> keep;
    std::string only;
    // Arguments are read as pairs of flag and value. A last flag without a value is ignored, and
    // so is a pair with an unknown flag.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view flag = argv[i];
        // atoi gives 0 for text that is no number, and the lower bound turns this into one run,
        // which median needs.
        if (flag == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else if (flag == "--keep") keep = argv[i + 1];
        else if (flag == "--only") only = argv[i + 1];
    }
    const fs::path root = keep ? *keep : fs::temp_directory_path() / fmt::format("rk-library-bench-{}", ::getpid());
    // Tested before the library is opened, since opening a new one creates the database and the
    // test could no longer tell old from new.
    const bool reuse = keep && fs::exists(root / "data" / rk::kDatabaseFileName);
    // The listing's own console line is dropped while timing.
    rk::bench::NullHost host;
    auto state = rk::open_program_state(root / "data", host.log());
    if (!state) {
        std::cerr << state.error() << '\n';
        return 1;
    }
    const auto made = Clock::now();
    // The lock is a temporary that lasts until the end of this statement, so it is held throughout
    // generate and free again before the measurements.
    if (!reuse) generate(*(*state)->db.lock(), root / "media");
    std::cout << fmt::format(
        "library: {} videos in {} folders, {} tags in {} categories, {} tag links, "
        "{} playlists x {} entries ({})\n",
        kVideos, kFolders, kTags, kCategories, kVideos * kTagsPerVideo, kPlaylists, kPlaylistSize,
        reuse ? "reused" : fmt::format("generated in {:.0f} ms", milliseconds(Clock::now() - made)));

    // The get_videos queries come from the listing code itself and follow its changes. The others
    // are copies: when such a command changes its SQL, change it here too, or the ratio compares
    // different work.
    const std::vector<Listing> listings = {
        {"get_videos", {rk::video_listing_statements().records, rk::video_listing_statements().tag_links}},
        {"get_tags", {"SELECT id, name, category, representative_thumbnail FROM tags"}},
        {"get_playlist_counts",
         {"SELECT pv.playlist_id, v.media_type, COUNT(*) FROM playlist_videos pv JOIN videos v ON v.id = pv.video_id "
          "GROUP BY pv.playlist_id, v.media_type"}},
        {"check_missing_paths", {"SELECT id, video_url FROM videos"}},
    };

    std::cout << fmt::format("{:<22}{:>14}{:>16}{:>9}{:>14}\n", "command (median ms)", "dispatcher", "step rows",
                             "ratio", "answer bytes");
    for (const auto& listing : listings) {
        // A name that matches no listing skips them all, leaving just the header and the closing
        // line.
        if (!only.empty() && only != listing.command) continue;
        std::vector<double> command_ms, step_ms;
        std::size_t bytes = 0;
        // Each round measures the plain stepping and then the command, so both medians are drawn
        // from the same stretch of time.
        for (int r = 0; r < runs; ++r) {
            {
                // The lock is taken before the clock starts, so waiting for it is not counted. The
                // block ends before the dispatcher is called, which needs the database itself.
                auto db = (*state)->db.lock();
                const auto start = Clock::now();
                step_rows(*db, listing.queries);
                step_ms.push_back(milliseconds(Clock::now() - start));
            }
            rk::CommandReply answer;
            // The reply has to arrive before the next timestamp; NullHost runs tasks inline, so
            // queued work does not escape the measurement.
            const auto start = Clock::now();
            rk::command_dispatcher(
                {listing.command, rk::Json::object()}, [&](rk::CommandReply reply) { answer = std::move(reply); },
                state->get(), host);
            command_ms.push_back(milliseconds(Clock::now() - start));
            if (!answer.ok) {
                std::cerr << listing.command << ": " << answer.body << '\n';
                return 1;
            }
            bytes = answer.body.size();
        }
        // The ratio shows the cost on top of reading the rows: 300 ms against 120 ms prints 2.50x,
        // and 1.00x would mean no overhead.
        const double command = median(command_ms), step = median(step_ms);
        std::cout << fmt::format("{:<22}{:>14.1f}{:>16.1f}{:>8.2f}x{:>14}\n", listing.command, command, step,
                                 command / step, bytes)
                  << std::flush;
    }
    std::cout << fmt::format("({} runs each)\n", runs);
    // A folder given with --keep stays, so that a later run finds its database and skips the
    // generation.
    if (!keep) fs::remove_all(root);
    return 0;
}
