#include "exchange/library_import.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <iostream>
#include <unordered_set>

#include "core/ascii.hpp"
#include "core/database.hpp"
#include "core/ids.hpp"
#include "core/paths.hpp"
#include "core/quoted_text.hpp"
#include "core/schema.hpp"
#include "exchange/archive.hpp"
#include "exchange/read_ahead.hpp"
#include "exchange/row_tape.hpp"
#include "library/card_images.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

namespace fs = std::filesystem;

namespace {

// A manifest past this size is refused, counted in bytes actually inflated.
constexpr std::uint64_t kManifestLimit = std::uint64_t{1} << 30;
// No thumbnail or card image comes near this; a larger entry is refused.
constexpr std::uint64_t kImageLimit = std::uint64_t{64} << 20;

std::string manifest_failure(const ManifestFailure& failure) {
    switch (failure.stage) {
    case ManifestFailure::Stage::reading: return "read json from zip: " + failure.message;
    case ManifestFailure::Stage::parsing: return "parse json: " + failure.message;
    case ManifestFailure::Stage::rows: break;
    }
    return failure.message;
}

std::string not_found(const std::string& error) {
    return std::string(kManifestEntryName) + " not found in zip: " + error;
}

std::expected<std::uint64_t, std::string> locate_manifest(const ArchiveReader& archive) {
    auto index = archive.locate(std::string(kManifestEntryName));
    if (!index) return std::unexpected(not_found(index.error()));
    return index;
}

// Reads the manifest entry: its lists' rows go to `rows`, the rest is the
// answer.
std::expected<LibraryExport, std::string> read_manifest_entry(const ArchiveReader& archive, std::uint64_t index,
                                                              ManifestRows& rows) {
    auto entry = archive.open_entry(index);
    if (!entry) return std::unexpected(not_found(entry.error()));
    // Inflating the entry costs about as much as parsing it: the two overlap.
    ReadAhead bytes(*entry);
    auto header = read_manifest(bytes, kManifestLimit, rows);
    if (!header) return std::unexpected(manifest_failure(header.error()));
    return std::move(*header);
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t at = text.find(from);
    if (at == std::string::npos) return;
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (; at != std::string::npos; at = text.find(from, done)) {
        out.append(text, done, at - done);
        out.append(to);
        done = at + from.size();
    }
    out.append(text, done);
    text = std::move(out);
}

// ---- Extracting the images --------------------------------------------------------

constexpr std::string_view kStagingPrefix = ".import-";

// The fresh folders the archive's images are written into: a hidden folder
// in the data folder, removed on every path until the commit hands it to
// the image swap.
class Staging {
public:
    static std::expected<Staging, std::string> create(const fs::path& data_folder) {
        fs::path root;
        std::error_code ec;
        bool created = false;
        for (int attempt = 0; attempt < 8 && !created && !ec; ++attempt) {
            root = data_folder / (std::string(kStagingPrefix) + new_uuid_v4().substr(0, 8));
            created = fs::create_directory(root, ec);
        }
        if (!created) return std::unexpected("create thumb dir: " + os_error_text(ec ? ec.value() : EEXIST));
        Staging staging(root);
        fs::create_directory(staging.thumbnails(), ec);
        if (ec) return std::unexpected("create thumb dir: " + os_error_text(ec));
        fs::create_directory(staging.cards(), ec);
        if (ec) return std::unexpected("create card thumb dir: " + os_error_text(ec));
        return staging;
    }
    Staging(Staging&& other) noexcept : root_(std::exchange(other.root_, fs::path())) {}
    Staging(const Staging&) = delete;
    ~Staging() {
        std::error_code ec;
        if (!root_.empty()) fs::remove_all(root_, ec);
    }

    fs::path thumbnails() const { return root_ / kThumbnailFolder; }
    fs::path cards() const { return root_ / kCardImageFolder; }
    std::string name() const { return root_.filename().string(); }
    // From now on the image swap owns the folder.
    void hand_over() { root_.clear(); }

private:
    explicit Staging(fs::path root) : root_(std::move(root)) {}
    fs::path root_;
};

// ---- The image swap -----------------------------------------------------------------

// The staging folders whose images belong to the committed library: noted
// in the import's own transaction, so that the note exists exactly when the
// new rows do, and dropped once the images are in place.
constexpr std::string_view kCreateSwapNote = "CREATE TABLE IF NOT EXISTS pending_image_swap (staging TEXT NOT NULL)";

DbResult<std::vector<std::string>> pending_swaps(Database& db) {
    std::vector<std::string> names;
    auto noted = db.query_row("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'pending_image_swap'",
                              [](const Statement& row) { return row.int64(0); });
    if (!noted) return std::unexpected(noted.error());
    if (*noted == 0) return names;
    auto listed = db.for_each_row("SELECT staging FROM pending_image_swap ORDER BY rowid",
                                  [&](const Statement& row) -> DbResult<void> {
                                      auto name = row.text(0);
                                      if (!name) return std::unexpected(name.error());
                                      names.push_back(std::move(*name));
                                      return {};
                                  });
    if (!listed) return std::unexpected(listed.error());
    return names;
}

// Puts one staging folder's images in the place of the data folder's own.
// Each step can be repeated: a swap cut short is finished by running it
// again. The old folders go into the staging folder, removed with it.
std::expected<void, std::string> swap_in(const fs::path& data_folder, const std::string& staging_name) {
    // Only a folder of our own naming, directly in the data folder.
    if (!staging_name.starts_with(kStagingPrefix) || staging_name.find('/') != std::string::npos ||
        staging_name.find("..") != std::string::npos)
        return {};
    const fs::path root = data_folder / staging_name;
    for (std::string_view name : {kThumbnailFolder, kCardImageFolder}) {
        const fs::path fresh = root / name;
        std::error_code ec;
        if (fs::symlink_status(fresh, ec).type() != fs::file_type::directory) continue;  // already in place
        const fs::path live = data_folder / name;
        fs::rename(live, root / ("previous-" + std::string(name)), ec);
        if (ec && ec != std::errc::no_such_file_or_directory) fs::remove_all(live, ec);
        fs::rename(fresh, live, ec);
        if (ec) return std::unexpected(os_error_text(ec));
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return {};
}

// Finishes every noted swap, oldest first, then drops the note.
std::expected<void, std::string> finish_image_swaps(Database& db, const fs::path& data_folder) {
    auto pending = pending_swaps(db);
    if (!pending) return std::unexpected(pending.error());
    if (pending->empty()) return {};
    for (const auto& name : *pending)
        if (auto swapped = swap_in(data_folder, name); !swapped) return swapped;
    if (auto dropped = db.execute_batch("DROP TABLE pending_image_swap"); !dropped) return std::unexpected(dropped.error());
    return {};
}

// Whether an entry name's part after its image folder may become a file:
// nothing that is empty, climbs out (".."), starts at a root or names a
// drive or stream (":"). A NUL never gets here: libzip hands names over
// with every NUL turned into a space, so no name can be cut short.
bool is_safe_rest(std::string_view rest) {
    return !rest.empty() && rest.find("..") == std::string_view::npos && rest.front() != '/' &&
           rest.front() != '\\' && rest.find(':') == std::string_view::npos;
}

// What the images may take of the volume: its free space less a reserve of
// 5% of its size or 512 MiB, whichever is less, so that the library and the
// system keep room to work.
std::uint64_t room_for_images(const platform::VolumeSpace& space) {
    const std::uint64_t reserve = std::min(space.size / 20, std::uint64_t{512} << 20);
    return space.free > reserve ? space.free - reserve : 0;
}

class ImageExtractor {
public:
    // Stops early, without a message, once `give_up` is set.
    ImageExtractor(const Staging& staging, std::uint64_t room, const std::atomic<bool>& give_up)
        : staging_(staging), room_(room), give_up_(give_up) {}

    std::expected<void, std::string> extract_all(const ArchiveReader& archive) {
        if (auto fits = check_room(archive); !fits) return fits;
        const std::uint64_t count = archive.entry_count();
        for (std::uint64_t i = 0; i < count && !give_up_; ++i) {
            auto entry = archive.open_entry(i);
            if (!entry) return std::unexpected(fmt::format("zip entry {}: {}", i, entry.error()));
            if (auto done = extract(archive.name(i), archive.stated_size(i).value_or(0), *entry); !done) return done;
        }
        return {};
    }

    std::uint32_t extracted() const { return extracted_; }

private:
    // The stated sizes of every image entry, against the room on the volume,
    // before a byte is written.
    std::expected<void, std::string> check_room(const ArchiveReader& archive) const {
        std::uint64_t stated = 0;
        for (std::uint64_t i = 0, count = archive.entry_count(); i < count; ++i)
            if (target_of(archive.name(i))) stated += std::min(archive.stated_size(i).value_or(0), kImageLimit + 1);
        if (stated > room_)
            return std::unexpected(
                fmt::format("the archive's images ({} bytes) are larger than the free space ({} bytes)", stated, room_));
        return {};
    }

    // Where an entry's image goes in the staging folders; nothing for an
    // entry that is no image of ours.
    std::optional<fs::path> target_of(const std::string& name) const {
        if (name.empty() || name.back() == '/' || name.back() == '\\') return std::nullopt;
        fs::path base;
        std::string_view rest;
        if (name.starts_with("thumbnails/")) {
            base = staging_.thumbnails();
            rest = std::string_view(name).substr(11);
        } else if (name.starts_with("card_thumbnails/")) {
            base = staging_.cards();
            rest = std::string_view(name).substr(16);
        } else {
            return std::nullopt;
        }
        if (!is_safe_rest(rest)) return std::nullopt;
        return base / rest;
    }

    std::expected<void, std::string> extract(const std::string& name, std::uint64_t stated_size,
                                             ArchiveReader::Entry& entry) {
        const auto target_or_none = target_of(name);
        if (!target_or_none) return {};
        const fs::path& target = *target_or_none;
        std::error_code ec;
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) return {};  // a repeated name
        const fs::path parent = target.parent_path();
        fs::create_directories(parent, ec);
        if (ec) return std::unexpected("create dir " + quoted_for_message(parent.native()) + ": " + os_error_text(ec));
        // O_EXCL and O_NOFOLLOW: only a new regular file, whatever the entry claims to be.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return std::unexpected("create " + quoted_for_message(target.native()) + ": " + os_error_text(errno));
        auto copied = copy(entry, std::min(stated_size, kImageLimit), fd);
        if (::close(fd) != 0 && copied) copied = std::unexpected(os_error_text(errno));
        if (!copied) return std::unexpected("write thumb " + quoted_for_message(target.native()) + ": " + copied.error());
        ++extracted_;
        return {};
    }

    // Counts the bytes as they inflate: an entry that inflates past what it
    // stated (and what the room was checked for) is stopped there.
    std::expected<void, std::string> copy(ArchiveReader::Entry& entry, std::uint64_t allowed, int fd) {
        std::uint64_t size = 0;
        for (;;) {
            auto got = entry.read(buffer_, sizeof buffer_);
            if (!got) return std::unexpected(got.error());
            if (*got == 0) return {};
            size += *got;
            if (size > kImageLimit) return std::unexpected(fmt::format("image larger than {} bytes", kImageLimit));
            if (size > allowed) return std::unexpected(fmt::format("image larger than its stated size ({} bytes)", allowed));
            for (std::size_t done = 0; done < *got;) {
                const ssize_t put = ::write(fd, buffer_ + done, *got - done);
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) return std::unexpected(os_error_text(errno));
                done += static_cast<std::size_t>(put);
            }
        }
    }

    const Staging& staging_;
    const std::uint64_t room_;
    const std::atomic<bool>& give_up_;
    std::uint32_t extracted_ = 0;
    char buffer_[65536];
};

// ---- Replacing the tables ---------------------------------------------------------------

// What the preview shows of the rows: their numbers and one video path per
// path root.
class PreviewRows final : public ManifestRows {
public:
    explicit PreviewRows(ImportPreview& preview) : preview_(preview) {}
    std::optional<std::string> take(VideoRow& row) override {
        ++preview_.videos;
        if (roots_.insert(path_root(row.video_url)).second) preview_.sample_video_paths.push_back(row.video_url);
        return std::nullopt;
    }
    std::optional<std::string> take(TagRow&) override {
        ++preview_.tags;
        return std::nullopt;
    }
    std::optional<std::string> take(PlaylistRow&) override {
        ++preview_.playlists;
        return std::nullopt;
    }

private:
    ImportPreview& preview_;
    std::unordered_set<std::string> roots_;
};

// Inserts each row, one statement run per row, paths rewritten; the
// bookmarks go to the answer.
class DatabaseRows final : public ManifestRows {
public:
    DatabaseRows(Database& db, const PathRemapper& remap, ImportResult& result)
        : remap_(remap),
          result_(result),
          videos_(db,
                  "INSERT OR IGNORE INTO videos (id, title, duration, thumbnail_url, video_url, created_at, rating, "
                  "resolution, file_size, media_type, artist, album, needs_external_player, custom_thumbnail) VALUES "
                  "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"),
          tags_(db, "INSERT OR IGNORE INTO tags (id, name, category, representative_thumbnail) VALUES (?1, ?2, ?3, ?4)"),
          video_tags_(db, "INSERT OR IGNORE INTO video_tags (video_id, tag_id) VALUES (?1, ?2)"),
          playlists_(db, "INSERT OR IGNORE INTO playlists (id, name, created_at) VALUES (?1, ?2, ?3)"),
          playlist_videos_(db,
                           "INSERT OR IGNORE INTO playlist_videos (playlist_id, video_id, position) VALUES (?1, ?2, ?3)"),
          folder_thumbnails_(db,
                             "INSERT INTO folder_thumbnails (folder_path, thumbnail_path) VALUES (?1, ?2)\n"
                             "             ON CONFLICT(folder_path) DO UPDATE SET thumbnail_path = excluded.thumbnail_path") {}

    std::optional<std::string> take(VideoRow& v) override {
        return counted(videos_.execute(v.id, v.title, v.duration, remap_(std::move(v.thumbnail_url)),
                                       remap_(std::move(v.video_url)), v.created_at, v.rating, v.resolution, v.file_size,
                                       v.media_type, v.artist, v.album, flag(v.needs_external_player),
                                       flag(v.custom_thumbnail)),
                       &result_.videos_added, &result_.videos_skipped);
    }
    std::optional<std::string> take(TagRow& t) override {
        std::optional<std::string> card;
        if (t.representative_thumbnail) card = remap_(std::move(*t.representative_thumbnail));
        return counted(tags_.execute(t.id, t.name, t.category, card), &result_.tags_added, &result_.tags_skipped);
    }
    std::optional<std::string> take(VideoTagPair& p) override { return counted(video_tags_.execute(p.video_id, p.tag_id)); }
    std::optional<std::string> take(PlaylistRow& p) override {
        return counted(playlists_.execute(p.id, p.name, p.created_at), &result_.playlists_added);
    }
    std::optional<std::string> take(PlaylistVideoRow& e) override {
        return counted(playlist_videos_.execute(e.playlist_id, e.video_id, e.position));
    }
    std::optional<std::string> take(FolderThumbRow& f) override {
        return counted(folder_thumbnails_.execute(remap_(std::move(f.folder_path)), remap_(std::move(f.thumbnail_path))));
    }
    std::optional<std::string> take(BookmarkRow& b) override {
        result_.bookmarks.push_back(std::move(b));
        return std::nullopt;
    }

private:
    static std::int64_t flag(bool value) { return value ? 1 : 0; }

    static std::optional<std::string> counted(const DbResult<std::size_t>& changed, std::uint32_t* added = nullptr,
                                              std::uint32_t* skipped = nullptr) {
        if (!changed) return sql_error_to_string(changed.error());
        std::uint32_t* count = *changed > 0 ? added : skipped;
        if (count != nullptr) ++*count;
        return std::nullopt;
    }

    const PathRemapper& remap_;
    ImportResult& result_;
    ReusedStatement videos_, tags_, video_tags_, playlists_, playlist_videos_, folder_thumbnails_;
};

// The name and definition of each index of the six tables that is neither
// unique nor a key's: rows never conflict on these, so they can be built
// after the rows are in.
DbResult<std::vector<std::pair<std::string, std::string>>> plain_indexes(Database& db) {
    std::vector<std::pair<std::string, std::string>> indexes;
    auto listed = db.for_each_row(
        "SELECT s.name, s.sql FROM sqlite_schema AS s JOIN pragma_index_list(s.tbl_name) AS l ON l.name = s.name "
        "WHERE s.type = 'index' AND l.\"unique\" = 0 AND l.origin = 'c' AND s.sql IS NOT NULL AND s.tbl_name IN "
        "('videos', 'tags', 'video_tags', 'playlists', 'playlist_videos', 'folder_thumbnails')",
        [&](const Statement& row) -> DbResult<void> {
            auto name = row.text(0);
            if (!name) return std::unexpected(name.error());
            auto sql = row.text(1);
            if (!sql) return std::unexpected(sql.error());
            indexes.emplace_back(std::move(*name), std::move(*sql));
            return {};
        });
    if (!listed) return std::unexpected(listed.error());
    return indexes;
}

// Empties the six tables and fills them from the tape, inside the caller's
// transaction.
std::expected<void, std::string> replace_tables(Database& db, const RowTape& tape, const PathRemapper& remap,
                                                ImportResult& result) {
    // Links are checked at the commit, against the whole import.
    if (auto deferred = db.execute_batch("PRAGMA defer_foreign_keys = ON"); !deferred) return std::unexpected(deferred.error());
    for (const char* sql : {"DELETE FROM video_tags", "DELETE FROM playlist_videos", "DELETE FROM folder_thumbnails",
                            "DELETE FROM videos", "DELETE FROM tags", "DELETE FROM playlists"})
        if (auto done = db.execute(sql); !done) return std::unexpected(done.error());
    // Building an index once from the filled table is much cheaper than
    // keeping it up row by row. The tape gives the tables parents first, so
    // no link check ever searches a filled table by a dropped index. A
    // rollback brings the indexes back with the rows.
    auto indexes = plain_indexes(db);
    if (!indexes) return std::unexpected(indexes.error());
    for (const auto& [name, sql] : *indexes)
        if (auto dropped = db.execute_batch(("DROP INDEX " + quoted_identifier(name)).c_str()); !dropped)
            return std::unexpected(dropped.error());
    {
        DatabaseRows rows(db, remap, result);
        if (auto refusal = tape.replay(rows)) return std::unexpected(std::move(*refusal));
    }
    for (const auto& [name, sql] : *indexes)
        if (auto built = db.execute_batch(sql.c_str()); !built) return std::unexpected(built.error());
    return {};
}

}  // namespace

// ---- Path rules ----------------------------------------------------------------------------

namespace {

// "C:\..." or "C:/...", or a network folder "\\host\share".
bool is_windows_absolute(std::string_view path) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const bool drive = path.size() >= 3 && letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || path.starts_with("\\\\");
}

std::string windows_join(const std::string& folder, std::string_view name) {
    return folder.ends_with('\\') || folder.ends_with('/') ? folder + std::string(name)
                                                             : folder + "\\" + std::string(name);
}

}  // namespace

PathRemapper::PathRemapper(const std::vector<PathMapping>& mappings, const std::string& source_app_data_dir,
                           const std::string& data_folder) {
    for (const auto& mapping : mappings)
        if (!mapping.from.empty()) rules_.push_back(mapping);
    // Only an absolute folder: "." (the fallback data folder) or "" would
    // rewrite every path.
    windows_source_ = is_windows_absolute(source_app_data_dir);
    if (!windows_source_ && !fs::path(source_app_data_dir).is_absolute()) return;
    const auto here = [&](std::string_view name) { return path_text(fs::path(data_folder) / name); };
    const auto there = [&](std::string_view name) {
        return windows_source_ ? windows_join(source_app_data_dir, name)
                               : path_text(fs::path(source_app_data_dir) / name);
    };
    source_folders_ = {{there(kCardImageFolder), here(kCardImageFolder)},
                       {there(kThumbnailFolder), here(kThumbnailFolder)},
                       {source_app_data_dir, data_folder}};
}

// One left-to-right pass: text just written is never matched again, so a
// data folder whose name begins with the old one's is not rewritten twice.
// Where several folders match at one place, the more specific wins. After a
// Windows folder the rest of the path is written with "/", so that it
// names the file extracted here.
std::string PathRemapper::replace_source_folders(const std::string& path) const {
    std::string out;
    std::size_t done = 0;
    bool after_windows_folder = false;
    const auto copy_up_to = [&](std::size_t end) {
        const std::size_t start = out.size();
        out.append(path, done, end - done);
        if (after_windows_folder) std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '\\', '/');
    };
    for (;;) {
        std::size_t at = std::string::npos;
        const PathMapping* found = nullptr;
        for (const auto& folder : source_folders_)
            if (const std::size_t next = path.find(folder.from, done); next < at) {
                at = next;
                found = &folder;
            }
        if (found == nullptr) break;
        copy_up_to(at);
        out += found->to;
        done = at + found->from.size();
        after_windows_folder = windows_source_;
    }
    copy_up_to(path.size());
    return out;
}

std::string PathRemapper::operator()(std::string path) const {
    for (const auto& rule : rules_) replace_all(path, rule.from, rule.to);
    if (!source_folders_.empty()) path = replace_source_folders(path);
    return path_from_text(std::move(path));
}

std::string path_root(std::string_view path) {
    std::string s(path);
    std::replace(s.begin(), s.end(), '/', '\\');
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start <= s.size();) {
        const std::size_t end = std::min(s.find('\\', start), s.size());
        if (end > start) pieces.push_back(std::string_view(s).substr(start, end - start));
        start = end + 1;
    }
    if (pieces.empty()) return s;
    if (pieces[0].size() == 2 && pieces[0][1] == ':') {
        if (pieces.size() > 2 && equals_ignoring_ascii_case(pieces[1], "users"))
            return std::string(pieces[0]) + "\\Users\\" + std::string(pieces[2]);
        return std::string(pieces[0]);
    }
    if (pieces.size() == 1) return std::string(pieces[0]);
    if (equals_ignoring_ascii_case(pieces[0], "users") || equals_ignoring_ascii_case(pieces[0], "home"))
        return "/" + std::string(pieces[0]) + "/" + std::string(pieces[1]);
    return std::string(pieces[0]);
}

// ---- Commands ----------------------------------------------------------------------------------

std::expected<ImportPreview, std::string> preview_library_import(const std::string& input_path) {
    auto archive = ArchiveReader::open(input_path);
    if (!archive) return std::unexpected(archive.error());
    auto index = locate_manifest(*archive);
    if (!index) return std::unexpected(index.error());
    ImportPreview preview;
    PreviewRows rows(preview);
    auto header = read_manifest_entry(*archive, *index, rows);
    if (!header) return std::unexpected(header.error());
    preview.version = header->version;
    preview.exported_at = std::move(header->exported_at);
    preview.source_app_data_dir = std::move(header->source_app_data_dir);
    return preview;
}

// The archive's file work runs before the lock: the manifest is read into a
// compact tape while a second reader extracts the images into fresh folders.
// Only then, under the lock, is the database backed up and its tables
// replaced from the tape in one transaction; the image folders are swapped
// in after the commit.
std::expected<ImportResult, std::string> import_library(const std::string& input_path,
                                                        const std::vector<PathMapping>& path_mappings,
                                                        ProgramState& state) {
    auto archive = ArchiveReader::open(input_path);
    if (!archive) return std::unexpected(archive.error());
    auto manifest_index = locate_manifest(*archive);
    if (!manifest_index) return std::unexpected(manifest_index.error());
    auto staging = Staging::create(state.data_folder);

    ImportResult result;
    std::atomic<bool> give_up = false;
    std::future<std::expected<std::uint32_t, std::string>> images;
    if (staging) {
        images = std::async(std::launch::async, [&]() -> std::expected<std::uint32_t, std::string> {
            auto own_reader = ArchiveReader::open(input_path);
            if (!own_reader) return std::unexpected(own_reader.error());
            const auto space = platform::volume_space(state.data_folder);
            ImageExtractor extractor(*staging, space ? room_for_images(*space) : UINT64_MAX, give_up);
            if (auto extracted = extractor.extract_all(*own_reader); !extracted)
                return std::unexpected(extracted.error());
            return extractor.extracted();
        });
    }
    RowTape tape;
    auto header = read_manifest_entry(*archive, *manifest_index, tape);
    give_up = !header.has_value();
    auto extracted = images.valid() ? images.get() : std::unexpected(staging.error());
    // The manifest's faults come first, as if it had been read before the images.
    if (!header) return std::unexpected(header.error());
    if (!extracted) return std::unexpected(extracted.error());
    result.thumbnails_copied = *extracted;
    const PathRemapper remap(path_mappings, header->source_app_data_dir, path_text(state.data_folder));

    auto db = state.db.lock();
    // The import reads and writes every page of the old and the new library:
    // through the memory map each would count as this process's memory, and
    // the default cache of 2 MB would write and read most pages many times.
    const ScopedPragma no_map(*db, "mmap_size", 0);
    const ScopedPragma cache_of_16_mib(*db, "cache_size", -16384);
    // The import dialog promises a backup of the library it replaces.
    if (auto saved = backup_library(state.data_folder, *db, BackupPace::at_once); !saved)
        return std::unexpected("backup before import: " + saved.error());
    {
        auto transaction = Transaction::begin(*db);
        if (!transaction) return std::unexpected(transaction.error());
        if (auto replaced = replace_tables(*db, tape, remap, result); !replaced) return std::unexpected(replaced.error());
        if (auto noted = db->execute_batch(std::string(kCreateSwapNote).c_str()); !noted) return std::unexpected(noted.error());
        if (auto noted = db->run("INSERT INTO pending_image_swap (staging) VALUES (?1)", staging->name()); !noted)
            return std::unexpected(noted.error());
        if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
    }
    staging->hand_over();
    // Still under the lock: no registration can write into the old folders
    // meanwhile. A swap that fails here is finished at the next start.
    if (auto swapped = finish_image_swaps(*db, state.data_folder); !swapped)
        return std::unexpected("the library was imported, but its images could not be put in place: " +
                               swapped.error());
    return result;
}

void finish_interrupted_import(ProgramState& state) {
    auto db = state.db.lock();
    if (auto finished = finish_image_swaps(*db, state.data_folder); !finished) {
        std::cerr << "[import] image swap left for the next start: " << finished.error() << std::endl;
        return;
    }
    // Every other staging folder is from an import that never committed.
    std::error_code ec;
    for (fs::directory_iterator it(state.data_folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(kStagingPrefix)) {
            std::error_code removed;
            fs::remove_all(it->path(), removed);
        }
}

void write_json(JsonWriter& out, const ImportPreview& preview) {
    out.begin_object();
    out.key("version").value(preview.version);
    out.key("exported_at").value(preview.exported_at);
    out.key("source_app_data_dir").value(preview.source_app_data_dir);
    out.key("videos").value(preview.videos);
    out.key("tags").value(preview.tags);
    out.key("playlists").value(preview.playlists);
    out.key("sample_video_paths").begin_array();
    for (const auto& path : preview.sample_video_paths) out.value(path);
    out.end_array();
    out.end_object();
}

void write_json(JsonWriter& out, const ImportResult& result) {
    out.begin_object();
    out.key("videos_added").value(result.videos_added);
    out.key("videos_skipped").value(result.videos_skipped);
    out.key("tags_added").value(result.tags_added);
    out.key("tags_skipped").value(result.tags_skipped);
    out.key("playlists_added").value(result.playlists_added);
    out.key("thumbnails_copied").value(result.thumbnails_copied);
    out.key("bookmarks").begin_array();
    for (const auto& bookmark : result.bookmarks) {
        out.begin_object();
        out.key("video_id").value(bookmark.video_id);
        out.key("bookmark_id").value(bookmark.bookmark_id);
        out.key("time").value(bookmark.time);
        out.key("thumbnail").value(bookmark.thumbnail);
        out.end_object();
    }
    out.end_array();
    out.end_object();
}

}  // namespace rk
