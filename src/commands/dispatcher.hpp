#pragma once
// The command layer: one table of every command the page can send, and the
// dispatcher that is the only way into it.
//
// Threading. The shell delivers every request on the main thread, the thread
// of the window's loop, and command_dispatcher runs there. Main-mode commands
// run one at a time in the order they arrive, each on the main thread as soon
// as it can start without waiting: a row that needs the library runs there
// only when the library lock is free at once, and the dispatcher then holds
// the lock around it. When a task (a registration batch) holds the lock, that
// command goes to a worker that waits for the lock and answers from there,
// and every later main-mode command waits its turn until it is answered, so
// the window keeps drawing while the answers still follow the lock. A row
// marked `off_window` (its work outlasts a frame: child processes, folder
// walks, archives) always takes that road to a worker, in its turn. Rows that
// touch the window (dialogs, the test hooks) take no library and so always
// run on the main thread. A row of mode task moves the whole request into a
// task of the host's worker pool and returns; several tasks may run at once,
// beside main-mode commands, and each answers from its worker thread. A
// command that answers later from a callback (a native dialog) runs as mode
// main and is answered on the main thread. Every request is answered exactly
// once, whichever thread answers it; the shell carries each answer to the
// page on the main thread.
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "commands/args.hpp"
#include "commands/results.hpp"

namespace rk {

enum class CommandMode { main, task };

// Reads the call's parameters, runs the function and answers through
// call.reply exactly once.
using CommandHandler = void (*)(const Call&);

struct CommandRow {
    std::string_view name;
    CommandMode mode;
    CommandHandler handler;
    std::vector<std::string_view> (*keys)();  // the JSON argument keys, in order
    bool automation;                          // served only in a window driven by WebDriver
    bool library;                             // may take the library lock
    bool off_window = false;                  // main mode, but never served on the window's thread
};

// A main-mode row whose work outlasts a frame (it runs ffprobe or ffmpeg,
// walks folders or reads and writes archives): it keeps its turn among the
// main-mode commands but is served on a worker, so the window keeps drawing.
constexpr CommandRow off_window(CommandRow row) {
    row.off_window = true;
    return row;
}

// The fixed table of every command the page can send.
std::span<const CommandRow> command_table();

// The table as `rk-invoke --list` prints it and the page's declaration is
// checked against: every command with its keys, mode and whether only
// automation serves it, then every event with its payload keys; JSON, one
// entry a line.
std::string command_listing();

struct CommandRequest {
    std::string name;
    Json args;
    AnswerForm form = AnswerForm::records;
};

// Serves one request and answers it through `reply` exactly once: at once,
// or later from a task or a dialog. A name that is not in the table (or an
// automation row outside automation) is rejected "Command {name} not found".
void command_dispatcher(CommandRequest request, ReplyFn reply, ProgramState* state, AppHost& host);

namespace detail {

// Reads the parameters in order, stopping at the first refusal.
template <class... P, std::size_t... I>
bool read_params(const Call& call, std::tuple<std::optional<typename P::type>...>& values, std::string& refusal,
                 std::index_sequence<I...>) {
    [[maybe_unused]] auto read_one = [&](auto& slot, auto reader) {  // unused by a row without arguments
        auto value = reader(call);
        if (!value) {
            refusal = std::move(value.error());
            return false;
        }
        slot.emplace(std::move(*value));
        return true;
    };
    return (read_one(std::get<I>(values), &P::read) && ...);
}

template <class... P>
inline constexpr bool takes_reply = (std::is_same_v<P, Reply> || ...);

}  // namespace detail

// A command that fails by exception (out of memory, a broken invariant) is
// answered as a rejection rather than ending the app or leaving the page's
// call pending forever.
template <auto Function, class... P>
void run_command(const Call& call) {
    std::tuple<std::optional<typename P::type>...> values;
    std::string refusal;
    if (!detail::read_params<P...>(call, values, refusal, std::index_sequence_for<P...>{}))
        return call.reply({false, std::move(refusal)});
    auto failed = [&](const std::exception& error) {
        return CommandReply{false, std::string(call.command) + " failed: " + error.what()};
    };
    using Result = decltype(std::apply([](auto&... value) { return Function(std::move(*value)...); }, values));
    if constexpr (detail::takes_reply<P...>) {
        static_assert(std::is_void_v<Result>, "a command that takes the reply channel answers through it alone");
        try {
            std::apply([](auto&... value) { Function(std::move(*value)...); }, values);
        } catch (const std::exception& error) {
            call.reply(failed(error));
        }
    } else {
        CommandReply answer;
        try {
            answer = std::apply(
                [](auto&... value) {
                    if constexpr (std::is_void_v<Result>) {
                        Function(std::move(*value)...);
                        return CommandReply{true, "null"};
                    } else {
                        return make_reply(Function(std::move(*value)...));
                    }
                },
                values);
        } catch (const std::exception& error) {
            answer = failed(error);
        }
        call.reply(std::move(answer));
    }
}

template <class... P>
std::vector<std::string_view> argument_keys() {
    std::vector<std::string_view> keys;
    ((P::key.empty() ? void() : keys.push_back(P::key)), ...);
    return keys;
}

// One row of the table: `command<&function, Params...>("name", mode)`.
template <auto Function, class... P>
constexpr CommandRow command(std::string_view name, CommandMode mode = CommandMode::main) {
    return {name,
            mode,
            &run_command<Function, P...>,
            &argument_keys<P...>,
            (std::is_same_v<P, Automation> || ...),
            (std::is_same_v<P, State> || ...)};
}

}  // namespace rk
