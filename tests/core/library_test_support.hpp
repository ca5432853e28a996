#pragma once
// Rows and files for the library command tests: records written straight
// into the database, files under the data folder and elsewhere, and small
// readers of what is left.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/data_layout.hpp"
#include "library/card_images.hpp"
#include "test_support.hpp"

namespace rk::test {

namespace fs = std::filesystem;

// While it lives, a write that would make a file larger than `bytes` fails
// with "File too large", for root too, who writes into read-only folders.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, SIG_DFL);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
};

class LibraryTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        fs::create_directories(thumbnails());
        fs::create_directories(cards());
        fs::create_directories(media());
    }

    fs::path data() const { return dir.path(); }
    fs::path thumbnails() const { return dir.path() / kThumbnailFolder; }
    fs::path cards() const { return dir.path() / kCardImageFolder; }
    // A folder of media files outside the app's own folders.
    fs::path media() const { return outside.path() / "media"; }

    static void write_file(const fs::path& path, const std::string& content = "x") {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << content;
    }
    static std::string read_file(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The names in `folder`, sorted and joined by ",".
    static std::string names_in(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        std::string joined;
        for (const auto& name : names) joined += (joined.empty() ? "" : ",") + name;
        return joined;
    }

    // A record; `created_at` orders the listing.
    void add_video(const std::string& id, const std::string& path, const std::string& thumbnail = "",
                   const std::string& created_at = "2024-01-01T00:00:00+00:00") {
        seed(
            "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at) "
            "VALUES (?1, ?1, 60, ?2, ?3, ?4)",
            id, thumbnail, path, created_at);
    }
    void add_tag(const std::string& id, const std::string& category, const std::string& card = "") {
        seed("INSERT INTO tags (id, name, category, representative_thumbnail) VALUES (?1, ?1, ?2, ?3)", id, category,
             card.empty() ? std::nullopt : std::optional(card));
    }
    void link_tag(const std::string& video, const std::string& tag) {
        seed("INSERT INTO video_tags (video_id, tag_id) VALUES (?1, ?2)", video, tag);
    }
    void add_playlist(const std::string& id, const std::string& created_at = "2024-01-01T00:00:00+00:00") {
        seed("INSERT INTO playlists (id, name, created_at) VALUES (?1, ?1, ?2)", id, created_at);
    }
    void add_entry(const std::string& playlist, const std::string& video, int position) {
        seed("INSERT INTO playlist_videos (playlist_id, video_id, position) VALUES (?1, ?2, ?3)", playlist, video,
             position);
    }
    void add_folder_card(const std::string& folder, const std::string& card) {
        seed("INSERT INTO folder_thumbnails (folder_path, thumbnail_path) VALUES (?1, ?2)", folder, card);
    }

    // The first column of every row of `query` (its parameters bound to
    // `args`) as text, NULL as "NULL", a real with its fraction ("12.0"),
    // joined by ",".
    template <class... Args>
    std::string column(const std::string& query, const Args&... args) {
        auto db = state->db.lock();
        std::string joined;
        auto read = db->for_each_row(
            query,
            [&](const Statement& row) -> DbResult<void> {
                if (!joined.empty()) joined += ",";
                if (row.is_null(0)) joined += "NULL";
                else if (auto text = row.text(0)) joined += *text;
                else if (auto number = row.int64(0)) joined += std::to_string(*number);
                else if (auto real = row.real(0)) joined += format_json_double(*real);
                else return std::unexpected(real.error());
                return {};
            },
            args...);
        EXPECT_TRUE(read.has_value()) << query << ": " << read.error().message;
        return joined;
    }

    TempDir outside;
};

}  // namespace rk::test
