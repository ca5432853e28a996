#pragma once
// The import's images: the fresh staging folders the archive's images are
// extracted into before the lock, and the swap that puts them in the place
// of the data folder's own once the new rows are committed.
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <utility>

#include "core/database.hpp"

namespace rk {

// The fresh folders the archive's images are written into: a hidden folder
// in the data folder, removed on every path until the commit hands it to
// the image swap.
class Staging {
public:
    static std::expected<Staging, std::string> create(const std::filesystem::path& data_folder);
    Staging(Staging&& other) noexcept;
    Staging(const Staging&) = delete;
    ~Staging();

    std::filesystem::path thumbnails() const;
    std::filesystem::path cards() const;
    std::string name() const { return root_.filename().string(); }
    // From now on the image swap owns the folder.
    void hand_over() { root_.clear(); }

private:
    explicit Staging(std::filesystem::path root) : root_(std::move(root)) {}
    std::filesystem::path root_;
};

// Extracts the images of the archive at `archive_path` into `staging` with
// a reader of its own, after checking their stated sizes against the room
// on the data folder's volume; the number extracted. Stops early, without a
// message, once `give_up` is set.
std::expected<std::uint32_t, std::string> extract_images(const std::string& archive_path, const Staging& staging,
                                                         const std::filesystem::path& data_folder,
                                                         const std::atomic<bool>& give_up);

// Notes `staging` as the images of the rows being written, in the import's
// own transaction.
DbResult<void> note_image_swap(Database& db, const Staging& staging);

// Finishes every noted swap, oldest first, then drops the note.
std::expected<void, std::string> finish_image_swaps(Database& db, const std::filesystem::path& data_folder);

// Removes every staging folder in the data folder.
void remove_staging_folders(const std::filesystem::path& data_folder);

}  // namespace rk
