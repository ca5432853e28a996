// The command table: one row per command the page can send, with its
// argument keys and kinds in reading order, its context and its mode.
#include "commands/dispatcher.hpp"
#include "core/file_commands.hpp"
#include "core/program_state.hpp"

namespace rk {

namespace {

const CommandRow kCommands[] = {
    command<&take_startup_warnings, State>("take_startup_warnings"),

    // File system and window
    command<&open_folder, Text<"path">>("open_folder"),
    command<&path_exists, Text<"path">>("path_exists"),
    command<&open_app_data_dir, State>("open_app_data_dir"),
    command<&get_app_data_free_space, State>("get_app_data_free_space"),
    command<&set_window_theme, Text<"theme">, Host>("set_window_theme", CommandMode::task),
};

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace rk
