#pragma once
// The layout of the data folder: every name the app gives to what it keeps
// there. A library archive names its images by the same folder names.
#include <string_view>

namespace rk {

// The library database, and its backups: kBackupPrefix + the local time.
inline constexpr std::string_view kDatabaseFileName = "reelkeep.db";
inline constexpr std::string_view kBackupFolder = "backups";
inline constexpr std::string_view kBackupPrefix = "reelkeep.db.backup-";
static_assert(kBackupPrefix.starts_with(kDatabaseFileName));

// The core's image files: video thumbnails, and the card images of tags
// and folders.
inline constexpr std::string_view kThumbnailFolder = "thumbnails";
inline constexpr std::string_view kCardImageFolder = "card_thumbnails";

// The web view's own storage (the page's settings, caches), kept by the shell.
inline constexpr std::string_view kWebViewFolder = "webview";

// An import's staging folder: kImportStagingPrefix + a random part, holding
// fresh image folders under the names above; the swap moves the folders it
// replaces into it as kReplacedFolderPrefix + their name.
inline constexpr std::string_view kImportStagingPrefix = ".import-";
inline constexpr std::string_view kReplacedFolderPrefix = "previous-";

// Notes of work under way, finished or undone at the next start.
inline constexpr std::string_view kRenameNote = "rename-in-progress.json";
inline constexpr std::string_view kExportNote = "export-in-progress.txt";

}  // namespace rk
