#include "exchange/import_images.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "core/data_layout.hpp"
#include "core/ids.hpp"
#include "core/quoted_text.hpp"
#include "exchange/archive.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

namespace fs = std::filesystem;

namespace {

// No thumbnail or card image comes near this; a larger entry is refused.
constexpr std::uint64_t kImageLimit = std::uint64_t{64} << 20;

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
    if (!staging_name.starts_with(kImportStagingPrefix) || staging_name.find('/') != std::string::npos ||
        staging_name.find("..") != std::string::npos)
        return {};
    const fs::path root = data_folder / staging_name;
    for (std::string_view name : {kThumbnailFolder, kCardImageFolder}) {
        const fs::path fresh = root / name;
        std::error_code ec;
        if (fs::symlink_status(fresh, ec).type() != fs::file_type::directory) continue;  // already in place
        const fs::path live = data_folder / name;
        fs::rename(live, root / (std::string(kReplacedFolderPrefix) + std::string(name)), ec);
        if (ec && ec != std::errc::no_such_file_or_directory) fs::remove_all(live, ec);
        fs::rename(fresh, live, ec);
        if (ec) return std::unexpected(os_error_text(ec));
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return {};
}

// The part of an entry name after "<folder>/"; nothing for a name that
// does not begin so.
std::optional<std::string_view> name_inside(std::string_view name, std::string_view folder) {
    if (name.size() <= folder.size() || !name.starts_with(folder) || name[folder.size()] != '/') return std::nullopt;
    return name.substr(folder.size() + 1);
}

// Whether an entry name's part after its image folder may become a file:
// nothing that is empty, climbs out (".."), starts at a root or names a
// drive or stream (":"). A NUL never gets here: libzip hands names over
// with every NUL turned into a space, so no name can be cut short.
bool is_safe_rest(std::string_view rest) {
    return !rest.empty() && rest.find("..") == std::string_view::npos && rest.front() != '/' && rest.front() != '\\' &&
           rest.find(':') == std::string_view::npos;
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
            return std::unexpected(fmt::format(
                "the archive's images ({} bytes) are larger than the free space ({} bytes)", stated, room_));
        return {};
    }

    // Where an entry's image goes in the staging folders; nothing for an
    // entry that is no image of ours.
    std::optional<fs::path> target_of(const std::string& name) const {
        if (name.empty() || name.back() == '/' || name.back() == '\\') return std::nullopt;
        fs::path base;
        std::optional<std::string_view> rest;
        if ((rest = name_inside(name, kThumbnailFolder))) base = staging_.thumbnails();
        else if ((rest = name_inside(name, kCardImageFolder))) base = staging_.cards();
        else return std::nullopt;
        if (!is_safe_rest(*rest)) return std::nullopt;
        return base / *rest;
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
        if (fd < 0)
            return std::unexpected("create " + quoted_for_message(target.native()) + ": " + os_error_text(errno));
        auto copied = copy(entry, std::min(stated_size, kImageLimit), fd);
        if (::close(fd) != 0 && copied) copied = std::unexpected(os_error_text(errno));
        if (!copied)
            return std::unexpected("write thumb " + quoted_for_message(target.native()) + ": " + copied.error());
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
            if (size > allowed)
                return std::unexpected(fmt::format("image larger than its stated size ({} bytes)", allowed));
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

}  // namespace

std::expected<Staging, std::string> Staging::create(const fs::path& data_folder) {
    fs::path root;
    std::error_code ec;
    bool created = false;
    for (int attempt = 0; attempt < 8 && !created && !ec; ++attempt) {
        root = data_folder / (std::string(kImportStagingPrefix) + new_uuid_v4().substr(0, 8));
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

Staging::Staging(Staging&& other) noexcept : root_(std::exchange(other.root_, fs::path())) {}

Staging::~Staging() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
}

fs::path Staging::thumbnails() const { return root_ / kThumbnailFolder; }
fs::path Staging::cards() const { return root_ / kCardImageFolder; }

std::expected<std::uint32_t, std::string> extract_images(const std::string& archive_path, const Staging& staging,
                                                         const fs::path& data_folder,
                                                         const std::atomic<bool>& give_up) {
    auto own_reader = ArchiveReader::open(archive_path);
    if (!own_reader) return std::unexpected(own_reader.error());
    const auto space = platform::volume_space(data_folder);
    ImageExtractor extractor(staging, space ? room_for_images(*space) : UINT64_MAX, give_up);
    if (auto extracted = extractor.extract_all(*own_reader); !extracted) return std::unexpected(extracted.error());
    return extractor.extracted();
}

DbResult<void> note_image_swap(Database& db, const Staging& staging) {
    if (auto noted = db.execute_batch(std::string(kCreateSwapNote).c_str()); !noted) return noted;
    return db.run("INSERT INTO pending_image_swap (staging) VALUES (?1)", staging.name());
}

std::expected<void, std::string> finish_image_swaps(Database& db, const fs::path& data_folder) {
    auto pending = pending_swaps(db);
    if (!pending) return std::unexpected(pending.error());
    if (pending->empty()) return {};
    for (const auto& name : *pending)
        if (auto swapped = swap_in(data_folder, name); !swapped) return swapped;
    if (auto dropped = db.execute_batch("DROP TABLE pending_image_swap"); !dropped)
        return std::unexpected(dropped.error());
    return {};
}

void remove_staging_folders(const fs::path& data_folder) {
    std::error_code ec;
    for (fs::directory_iterator it(data_folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(kImportStagingPrefix)) {
            std::error_code removed;
            fs::remove_all(it->path(), removed);
        }
}

}  // namespace rk
