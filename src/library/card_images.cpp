/*
 * Keeps card images as separate files and the database rows that name them in step. Tags and
 * folders share the same set and clear steps and differ only in the three SQL statements of a
 * CardRecord. Those steps read the old path first, change the row next and delete the old file
 * last, so a failure on the way leaves the old image in place. The database lock is taken per
 * statement, not across the file work.
 */
#include "library/card_images.hpp"

#include <unistd.h>

#include "core/base64.hpp"
#include "core/data_layout.hpp"
#include "core/database.hpp"
#include "core/ids.hpp"
#include "core/paths.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"

namespace rk {

namespace {

namespace fs = std::filesystem;

// Removes `stored_path` only when the file it resolves to lies strictly
// inside `folder` (also resolved), compared component by component. Every
// failure leaves the file system as it was.
void remove_file_inside(std::string_view stored_path, const fs::path& folder) {
    if (stored_path.empty()) return;
    const std::string path(stored_path);
    if (!platform::path_exists(path)) return;
    std::error_code ec;
    const fs::path file = fs::canonical(path, ec);
    if (ec) return;
    // The folder is resolved as well: if the data folder is reached through a link, its unresolved
    // path would not match the resolved file, and nothing would be removed.
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return;
    // For the root /d/card_thumbnails, the file /d/card_thumbnails/a.webp matches every root piece
    // and has "a.webp" left over. /d/card_thumbnails_old/a.webp fails at the third name, although
    // a comparison of plain text prefixes would accept it.
    auto piece = file.begin();
    for (const auto& root_piece : root) {
        if (piece == file.end() || *piece != root_piece) return;
        ++piece;
    }
    if (piece == file.end()) return;  // the folder itself
    // unlink never removes a folder, and names no link: the resolved path has none.
    ::unlink(file.c_str());
}

// The record that names a card image: its key's current image, and the
// statements that name a new one (?1 key, ?2 path) or none (?1 key).
struct CardRecord {
    const char* read;
    const char* set;
    const char* clear;
};

constexpr CardRecord kTagCard{
    "SELECT representative_thumbnail FROM tags WHERE id = ?1",
    "UPDATE tags SET representative_thumbnail = ?2 WHERE id = ?1",
    "UPDATE tags SET representative_thumbnail = NULL WHERE id = ?1",
};

// A folder has no row here until its first card, so setting inserts one or, if the path is already
// present, updates it; this needs folder_path to be unique. Clearing deletes the row, whereas a
// tag keeps its row and gets NULL.
constexpr CardRecord kFolderCard{
    "SELECT thumbnail_path FROM folder_thumbnails WHERE folder_path = ?1",
    "INSERT INTO folder_thumbnails (folder_path, thumbnail_path) VALUES (?1, ?2) "
    "ON CONFLICT(folder_path) DO UPDATE SET thumbnail_path = excluded.thumbnail_path",
    "DELETE FROM folder_thumbnails WHERE folder_path = ?1",
};

// The image the record names now, read under its own short lock span; none
// (a missing row, NULL, a failed read) gives "", and so nothing to remove.
std::string current_card(ProgramState& state, const CardRecord& record, const std::string& key) {
    auto db = state.db.lock();
    auto card = db->query_row(
        record.read, [](const Statement& row) { return row.text(0); }, key);
    return card.value_or("");
}

std::expected<std::string, std::string> set_card(ProgramState& state, const CardRecord& record, const std::string& key,
                                                 std::string_view base64_image) {
    // Read before the update, which overwrites the only record of the old path.
    const std::string previous = current_card(state, record, key);
    auto saved = save_card_image(state.data_folder, base64_image);
    if (!saved) return saved;
    // The lock is a temporary that ends with this initialiser, so it is released before the file
    // removal below.
    if (auto named = state.db.lock()->run(record.set, key, *saved); !named) return std::unexpected(named.error());
    // The new file has a fresh name, so the old path cannot be the image just saved. An empty old
    // path removes nothing.
    remove_card_image(previous, state.data_folder);
    return saved;
}

// A key without an image is no error: the statement still runs, and the empty old path leaves no
// file to remove.
std::expected<void, std::string> clear_card(ProgramState& state, const CardRecord& record, const std::string& key) {
    const std::string previous = current_card(state, record, key);
    if (auto cleared = state.db.lock()->run(record.clear, key); !cleared) return cleared;
    remove_card_image(previous, state.data_folder);
    return {};
}

}  // namespace

std::expected<std::string, std::string> save_card_image(const fs::path& data_folder, std::string_view base64_image) {
    const fs::path folder = data_folder / kCardImageFolder;
    std::error_code ec;
    // A folder that already exists is not an error, so this can run on each save.
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(os_error_text(ec));
    // Decoded and checked before the file is created, so malformed or empty input leaves no image
    // file behind.
    auto bytes = decode_base64(base64_image);
    if (!bytes) return std::unexpected("Invalid base64 image data: " + bytes.error());
    if (bytes->empty()) return std::unexpected(std::string("Empty image data"));
    const fs::path file = folder / (new_uuid_v4() + ".webp");
    if (auto written = platform::write_new_file(file.string(), *bytes); !written)
        return std::unexpected("Failed to write thumbnail: " + os_error_text(written.error()));
    return path_text(file);
}

std::expected<std::string, std::string> set_tag_thumbnail(const std::string& tag_id, const std::string& base64_image,
                                                          ProgramState& state) {
    return set_card(state, kTagCard, tag_id, base64_image);
}

std::expected<void, std::string> clear_tag_thumbnail(const std::string& tag_id, ProgramState& state) {
    return clear_card(state, kTagCard, tag_id);
}

// The folder path is used as the key exactly as given: "/a" and "/a/" would be two cards.
std::expected<std::string, std::string> set_folder_thumbnail(const std::string& folder_path,
                                                             const std::string& base64_image, ProgramState& state) {
    return set_card(state, kFolderCard, folder_path, base64_image);
}

std::expected<void, std::string> clear_folder_thumbnail(const std::string& folder_path, ProgramState& state) {
    return clear_card(state, kFolderCard, folder_path);
}

// The folder chosen here limits what can go: a path inside the video thumbnail folder is left
// alone by this function, and a card image by the next one.
void remove_card_image(std::string_view card_path, const fs::path& data_folder) {
    remove_file_inside(card_path, data_folder / kCardImageFolder);
}

void remove_thumbnail_file(std::string_view thumbnail_path, const fs::path& data_folder) {
    remove_file_inside(thumbnail_path, data_folder / kThumbnailFolder);
}

std::expected<FolderCards, std::string> get_folder_thumbnails(ProgramState& state) {
    auto db = state.db.lock();
    FolderCards cards;
    auto read = db->for_each_row("SELECT folder_path, thumbnail_path FROM folder_thumbnails",
                                 [&](const Statement& row) -> DbResult<void> {
                                     auto folder = row.text(0);
                                     if (!folder) return std::unexpected(folder.error());
                                     auto image = row.text(1);
                                     if (!image) return std::unexpected(image.error());
                                     cards.insert_or_assign(std::move(*folder), std::move(*image));
                                     return {};
                                 });
    if (!read) return std::unexpected(read.error());
    return cards;
}

}  // namespace rk
