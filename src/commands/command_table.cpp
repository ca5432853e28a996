// The command table: one row per command the page can send, with its
// argument keys and kinds in reading order, its context and its mode.
#include "commands/dispatcher.hpp"
#include "core/program_state.hpp"

namespace rk {

namespace {

const CommandRow kCommands[] = {
    command<&take_startup_warnings, State>("take_startup_warnings"),
};

}  // namespace

std::span<const CommandRow> command_table() { return kCommands; }

}  // namespace rk
