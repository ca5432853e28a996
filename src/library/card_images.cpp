#include "library/card_images.hpp"

#include <unistd.h>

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
    const fs::path root = fs::canonical(folder, ec);
    if (ec) return;
    auto piece = file.begin();
    for (const auto& root_piece : root) {
        if (piece == file.end() || *piece != root_piece) return;
        ++piece;
    }
    if (piece == file.end()) return;  // the folder itself
    // unlink never removes a folder, and names no link: the resolved path has none.
    ::unlink(file.c_str());
}

}  // namespace

void remove_card_image(std::string_view card_path, const fs::path& data_folder) {
    remove_file_inside(card_path, data_folder / kCardImageFolder);
}

void remove_thumbnail_file(std::string_view thumbnail_path, const fs::path& data_folder) {
    remove_file_inside(thumbnail_path, data_folder / kThumbnailFolder);
}

std::expected<FolderCards, std::string> get_folder_thumbnails(ProgramState& state) {
    auto db = state.db.lock();
    FolderCards cards;
    auto read = db->for_each_row(
        "SELECT folder_path, thumbnail_path FROM folder_thumbnails", [&](const Statement& row) -> DbResult<void> {
            auto folder = row.text(0);
            if (!folder) return std::unexpected(folder.error());
            auto image = row.text(1);
            if (!image) return std::unexpected(image.error());
            cards.insert_or_assign(std::move(*folder), std::move(*image));
            return {};
        });
    if (!read) return std::unexpected(sql_error_to_string(read.error()));
    return cards;
}

}  // namespace rk
