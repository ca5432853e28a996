// The command table: one row per command the page can send, with its
// argument keys and kinds in reading order, its context and its mode; a
// main-mode row whose work outlasts a frame is wrapped in off_window().
//
// A new command: its row here, then `build/rk-invoke --list >
// ui/src/lib/command-names.json`, and the page's declaration in
// ui/src/lib/commands.ts (where a command not yet built is marked).
#include "about/notices.hpp"
#include "automation/automation_commands.hpp"
#include "commands/dispatcher.hpp"
#include "core/program_state.hpp"
#include "exchange/library_export.hpp"
#include "exchange/library_import.hpp"
#include "exchange/record_args.hpp"
#include "exchange/tag_csv.hpp"
#include "files/dialog_commands.hpp"
#include "files/file_commands.hpp"
#include "library/card_images.hpp"
#include "library/custom_thumbnails.hpp"
#include "library/manual_registration.hpp"
#include "library/missing_paths.hpp"
#include "library/playlists.hpp"
#include "library/relinking.hpp"
#include "library/tags.hpp"
#include "library/video_listing.hpp"
#include "library/video_rename.hpp"
#include "library/video_setters.hpp"
#include "library/videos.hpp"
#include "playback/external_player.hpp"
#include "scanner/folder_commands.hpp"
#include "scanner/probe_commands.hpp"
#include "scanner/registration.hpp"
#include "scanner/thumbnail_regeneration.hpp"
#include "scanner/tools.hpp"

namespace rk {

namespace {

// Binds each name the page can send to a C++ function and the readers that fill its parameters.
// run_command passes the values by position, so the readers must stand in the function's parameter
// order; swapping two Text readers still compiles but hands over the wrong ids, as with "videoId"
// and "tagId" in add_tag_to_video. State sets the row's library flag, which makes the main queue
// take the library lock around the call, while StateWithoutLibrary leaves it unset; Automation
// hides the row outside automation. Lookup stops at the first equal name, so names must be unique,
// and command_listing prints rows in this order.
const CommandRow kCommands[] = {
    command<&take_startup_warnings, StateWithoutLibrary>("take_startup_warnings"),

    // File system and window
    command<&open_folder, FilePath<"path">, Host>("open_folder"),
    command<&path_exists, FilePath<"path">>("path_exists"),
    command<&is_executable_file, FilePath<"path">>("is_executable_file"),
    command<&open_app_data_dir, StateWithoutLibrary, Host>("open_app_data_dir"),
    command<&get_app_data_free_space, StateWithoutLibrary>("get_app_data_free_space"),
    command<&set_window_theme, Text<"theme">, Host>("set_window_theme", CommandMode::task),
    command<&dialog_open, OptText<"title">, OptFlag<"multiple">, OptFlag<"directory">, OptFileFilterList<"filters">,
            OptText<"defaultPath">, Host, Reply>("dialog_open"),
    command<&dialog_save, OptText<"title">, OptFileFilterList<"filters">, OptText<"defaultPath">, Host, Reply>(
        "dialog_save"),

    // Videos
    command<&get_videos, Form, State, Host>("get_videos"),
    command<&check_duplicates, Text<"videoId">, State>("check_duplicates"),
    command<&update_video_rating, Text<"videoId">, Int32<"rating">, State>("update_video_rating"),
    command<&update_video_position, Text<"videoId">, Double<"position">, State>("update_video_position"),
    command<&get_video_position, Text<"videoId">, State>("get_video_position"),
    command<&update_video_metadata, Text<"videoId">, OptText<"artist">, OptText<"album">, State>(
        "update_video_metadata"),
    command<&rename_video, Text<"videoId">, Text<"newName">, State, Host>("rename_video"),
    command<&delete_videos, TextList<"videoIds">, State>("delete_videos"),
    off_window(command<&check_missing_paths, State>("check_missing_paths")),
    command<&get_folder_thumbnails, State>("get_folder_thumbnails"),

    // Tags and categories
    command<&get_tags, State>("get_tags"),
    command<&create_tag, Text<"name">, Text<"category">, State>("create_tag"),
    command<&rename_tag, Text<"tagId">, Text<"newName">, State>("rename_tag"),
    command<&delete_tag, Text<"tagId">, State>("delete_tag"),
    command<&delete_category, Text<"category">, State>("delete_category"),
    command<&rename_category, Text<"oldCategory">, Text<"newCategory">, State>("rename_category"),
    command<&add_tag_to_video, Text<"videoId">, Text<"tagId">, State>("add_tag_to_video"),
    command<&remove_tag_from_video, Text<"videoId">, Text<"tagId">, State>("remove_tag_from_video"),
    command<&bulk_add_tag_to_videos, Text<"tagId">, TextList<"videoIds">, State>("bulk_add_tag_to_videos"),

    // Card images
    command<&set_tag_thumbnail, Text<"tagId">, Text<"base64Image">, State>("set_tag_thumbnail"),
    command<&clear_tag_thumbnail, Text<"tagId">, State>("clear_tag_thumbnail"),
    command<&set_folder_thumbnail, Text<"folderPath">, Text<"base64Image">, State>("set_folder_thumbnail"),
    command<&clear_folder_thumbnail, Text<"folderPath">, State>("clear_folder_thumbnail"),

    // Registration of files the page measured
    command<&register_video_manually, Text<"path">, Int64<"duration">, Text<"resolution">, Text<"base64Thumb">,
            OptFlag<"needsExternalPlayer">, State>("register_video_manually"),

    // Custom thumbnails
    command<&save_frame_as_thumbnail, Text<"videoId">, Text<"base64Data">, OptFlag<"isCustom">, State>(
        "save_frame_as_thumbnail"),
    command<&clear_custom_thumbnail, Text<"videoId">, State>("clear_custom_thumbnail"),

    // Relinking
    off_window(
        command<&relink_video, Text<"videoId">, FilePath<"newPath">, OptToolPath<"ffmpegPath">, State>("relink_video")),
    command<&relink_folder, Text<"oldPath">, Text<"newPath">, State>("relink_folder"),

    // Playlists
    command<&get_playlists, State>("get_playlists"),
    command<&create_playlist, Text<"name">, State>("create_playlist"),
    command<&rename_playlist, Text<"playlistId">, Text<"newName">, State>("rename_playlist"),
    command<&delete_playlist, Text<"playlistId">, State>("delete_playlist"),
    command<&add_video_to_playlist, Text<"playlistId">, Text<"videoId">, State>("add_video_to_playlist"),
    command<&remove_video_from_playlist, Text<"playlistId">, Text<"videoId">, State>("remove_video_from_playlist"),
    command<&get_playlist_videos, Text<"playlistId">, State>("get_playlist_videos"),
    command<&get_video_playlists, Text<"videoId">, State>("get_video_playlists"),
    command<&get_playlist_counts, State>("get_playlist_counts"),
    command<&reorder_playlist_videos, Text<"playlistId">, TextList<"videoIds">, State>("reorder_playlist_videos"),

    // Media intake
    command<&scan_directory, FilePath<"path">, Flag<"useQuadThumbnail">, OptToolPath<"ffmpegPath">,
            OptText<"thumbnailQuality">, Flag<"hevcSupported">, State, Host>("scan_directory", CommandMode::task),
    command<&add_video_files, TextList<"paths">, Flag<"useQuadThumbnail">, OptToolPath<"ffmpegPath">,
            OptText<"thumbnailQuality">, Flag<"hevcSupported">, OptFlag<"needsExternalPlayer">, State, Host>(
        "add_video_files", CommandMode::task),
    command<&validate_ffmpeg_path, FilePath<"path">>("validate_ffmpeg_path", CommandMode::task),
    off_window(command<&get_unprocessed_files, FilePath<"path">, State, Host>("get_unprocessed_files")),
    off_window(command<&expand_dropped_paths, FilePathList<"paths">, Host>("expand_dropped_paths")),
    off_window(command<&list_folder_media_files, Text<"folderPath">, Host>("list_folder_media_files")),
    off_window(
        command<&count_unregistered_per_folder, TextList<"folderPaths">, State, Host>("count_unregistered_per_folder")),
    off_window(
        command<&refresh_video_metadata, Text<"videoId">, OptToolPath<"ffmpegPath">, State>("refresh_video_metadata")),
    off_window(command<&probe_file_codec, FilePath<"path">, OptToolPath<"ffmpegPath">>("probe_file_codec")),
    off_window(command<&regenerate_thumbnail, Text<"videoId">, Flag<"useQuadThumbnail">, OptToolPath<"ffmpegPath">,
                       OptText<"thumbnailQuality">, State, Host>("regenerate_thumbnail")),
    command<&regenerate_thumbnails, TextList<"videoIds">, Flag<"useQuadThumbnail">, OptToolPath<"ffmpegPath">,
            OptText<"thumbnailQuality">, State, Host>("regenerate_thumbnails", CommandMode::task),

    // Playback and external player
    command<&open_with_external_player, FilePath<"playerExe">, FilePath<"videoPath">>("open_with_external_player"),
    command<&validate_external_player_path, FilePath<"path">>("validate_external_player_path"),

    // Library exchange
    off_window(command<&export_library, Text<"outputPath">, Flag<"includeThumbnails">,
                       Optional<"bookmarks", std::vector<BookmarkRow>, read_bookmark_rows>, State>("export_library")),
    off_window(command<&preview_library_import, Text<"inputPath">>("preview_library_import")),
    off_window(
        command<&import_library, Text<"inputPath">,
                Required<"pathMappings", std::vector<PathMapping>, read_path_mappings>, State>("import_library")),
    off_window(command<&export_tags_csv, FilePath<"filePath">, State>("export_tags_csv")),
    off_window(command<&import_tags_csv, FilePath<"filePath">, State>("import_tags_csv")),

    // About
    command<&get_licenses_text>("get_licenses_text"),

    // Test hooks: only in a window driven by WebDriver
    command<&automation_queue_dialog_answers, DialogAnswerList<"answers">, Automation>(
        "automation_queue_dialog_answers"),
    command<&automation_synthesize_drop, TextList<"paths">, Int32<"x">, Int32<"y">, OptInt32<"dwellMs">, Automation>(
        "automation_synthesize_drop"),
    command<&automation_press_script_dialog_buttons, TextList<"labels">, Automation>(
        "automation_press_script_dialog_buttons"),
    command<&automation_take_shown_script_dialogs, Automation>("automation_take_shown_script_dialogs"),
};

}  // namespace

// The span views the array itself and copies no rows. find_command returns a pointer to one of
// these rows, and that pointer is kept in a queued MainRequest or captured by a pool task, so it
// is read long after the lookup has returned. This works because kCommands has static storage and
// is const: the rows neither move nor change while the program runs, and worker threads can read
// them without a lock. A table built afresh on each call would leave those pointers dangling. Both
// the dispatcher's lookup and command_listing go through this function, so the listing shows the
// same rows that are served.
std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace rk
