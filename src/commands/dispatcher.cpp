#include "commands/dispatcher.hpp"

#include <memory>

namespace rk {

namespace {

// A command that fails by exception (out of memory, a broken invariant) is
// answered as a rejection rather than ending the app or leaving the page's
// call pending forever.
CommandReply run_row(const CommandRow& row, const Json& args, ProgramState* state, AppHost& host) {
    try {
        return row.handler(Call{args, row.name, state, host});
    } catch (const std::exception& error) {
        return {false, std::string(row.name) + " failed: " + error.what()};
    }
}

const CommandRow* find_command(std::string_view name) {
    for (const auto& row : command_table())
        if (row.name == name) return &row;
    return nullptr;
}

}  // namespace

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool command_dispatcher(CommandRequest request, ReplyFn reply, ProgramState* state, AppHost& host) {
    const CommandRow* row = find_command(request.name);
    if (row == nullptr) return false;
    if (row->mode == CommandMode::main) {
        reply(run_row(*row, request.args, state, host));
        return true;
    }
    // The request moves into the task whole; nothing keeps a handle on it.
    host.run_task([row, args = std::move(request.args), reply = std::move(reply), state, &host] {
        reply(run_row(*row, args, state, host));
    });
    return true;
}

}  // namespace rk
