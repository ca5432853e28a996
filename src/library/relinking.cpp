#include "library/relinking.hpp"

#include "library/statements.hpp"

namespace rk {

namespace {

// The paths under a folder are those that begin with the folder and "/",
// compared byte for byte: with BINARY collation they are exactly the values
// from "<folder>/" up to, not including, "<folder>0" ("0" follows "/"), a
// range the unique index on video_url serves. Only that leading part is
// replaced; ?1 the old prefix, ?2 the new one, ?3 the end of the range.
constexpr const char* kRelinkMedia =
    "UPDATE videos SET video_url = ?2 || substr(video_url, length(?1) + 1) "
    "WHERE video_url >= ?1 AND video_url < ?3 AND ?1 <> ?2";
constexpr const char* kRelinkThumbnails =
    "UPDATE videos SET thumbnail_url = ?2 || substr(thumbnail_url, length(?1) + 1) "
    "WHERE thumbnail_url >= ?1 AND thumbnail_url < ?3 AND ?1 <> ?2";
constexpr const char* kRelinkFolderCard = "UPDATE folder_thumbnails SET folder_path = ?2 WHERE folder_path = ?1";

}  // namespace

std::expected<std::uint32_t, std::string> relink_folder(const std::string& old_path, const std::string& new_path,
                                                        ProgramState& state) {
    // The separator is added even to a path that ends in one, so a folder
    // given as "/" matches no stored path.
    const std::string old_prefix = old_path + "/";
    const std::string new_prefix = new_path + "/";
    const std::string range_end = old_path + "0";

    auto db = state.db.lock();
    auto transaction = Transaction::begin(*db);
    if (!transaction) return db_failure(transaction.error());
    auto moved = db->execute(kRelinkMedia, old_prefix, new_prefix, range_end);
    if (!moved) return db_failure(moved.error());
    // A thumbnail or card entry that cannot move does not hold the media back.
    (void)db->execute(kRelinkThumbnails, old_prefix, new_prefix, range_end);
    (void)db->execute(kRelinkFolderCard, old_path, new_path);
    if (auto committed = transaction->commit(); !committed) return db_failure(committed.error());
    return static_cast<std::uint32_t>(*moved);
}

}  // namespace rk
