#pragma once
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/args.hpp"
#include "commands/results.hpp"

namespace rk {

enum class CommandMode { main, task };

using CommandHandler = CommandReply (*)(const Call&);

struct CommandRow {
    std::string_view name;
    CommandMode mode;
    CommandHandler handler;
    std::vector<std::string_view> (*keys)();  // the JSON argument keys, in order
};

// The fixed table of every command the page can send.
std::span<const CommandRow> command_table();

struct CommandRequest {
    std::string name;
    Json args;
};

using ReplyFn = std::function<void(CommandReply)>;

// Serves one request: answers it through `reply` exactly once (task-mode
// commands later, from a worker thread) and returns true; returns false,
// without answering, when the name is not in the table.
bool command_dispatcher(CommandRequest request, ReplyFn reply, ProgramState* state, AppHost& host);

// The rejection the caller gives for a name that is not in the table.
std::string command_not_found(std::string_view name);

namespace detail {

// Reads the parameters in order, stopping at the first refusal.
template <class... P, std::size_t... I>
bool read_params(const Call& call, std::tuple<std::optional<typename P::type>...>& values, std::string& refusal,
                 std::index_sequence<I...>) {
    auto read_one = [&](auto& slot, auto reader) {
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

}  // namespace detail

template <auto Function, class... P>
CommandReply run_command(const Call& call) {
    std::tuple<std::optional<typename P::type>...> values;
    std::string refusal;
    if (!detail::read_params<P...>(call, values, refusal, std::index_sequence_for<P...>{}))
        return {false, std::move(refusal)};
    return std::apply([](auto&... value) { return make_reply(Function(std::move(*value)...)); }, values);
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
    return {name, mode, &run_command<Function, P...>, &argument_keys<P...>};
}

}  // namespace rk
