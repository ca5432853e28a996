#pragma once
// Argument readers of the command table: each takes one member of the
// request's arguments object by its key and converts it to its kind, or gives
// the refusal text the page sees.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/results.hpp"
#include "core/app_host.hpp"
#include "core/json_refusals.hpp"
#include "core/key.hpp"
#include "core/program_state.hpp"
#include "core/records.hpp"

namespace rk {

// What a reader sees of the call: the arguments object, the command's name,
// the context parameters and the reply channel.
struct Call {
    const Json& args;
    std::string_view command;
    ProgramState* state;
    AppHost& host;
    const ReplyFn& reply;
    AnswerForm form = AnswerForm::records;
};

template <class T>
using ArgResult = std::expected<T, std::string>;

// "invalid args `{key}` for command `{command}`: {reason}"
std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason);

ArgResult<std::string> read_text(const Json& value);
ArgResult<bool> read_flag(const Json& value);
ArgResult<std::int32_t> read_int32(const Json& value);
ArgResult<std::int64_t> read_int64(const Json& value);
ArgResult<double> read_double(const Json& value);
ArgResult<std::vector<std::string>> read_text_list(const Json& value);
// A path the command hands to the system (see path_from_text).
ArgResult<std::string> read_path(const Json& value);
ArgResult<std::vector<std::string>> read_path_list(const Json& value);
ArgResult<std::vector<FileFilter>> read_file_filter_list(const Json& value);
// Each element a path, a list of paths, or null.
ArgResult<std::vector<DialogAnswer>> read_dialog_answer_list(const Json& value);

const Json* find_member(const Json& args, std::string_view key);

// A required JSON argument of kind `Read`.
template <Key K, class T, ArgResult<T> (*Read)(const Json&)>
struct Required {
    using type = T;
    static constexpr std::string_view key = K.view();
    static ArgResult<T> read(const Call& call) {
        const Json* member = find_member(call.args, key);
        if (member == nullptr)
            return std::unexpected(
                invalid_args(key, call.command,
                             "command " + std::string(call.command) + " missing required key " + std::string(key)));
        auto value = Read(*member);
        if (!value) return std::unexpected(invalid_args(key, call.command, value.error()));
        return value;
    }
};

// An optional JSON argument: absent or null is none.
template <Key K, class T, ArgResult<T> (*Read)(const Json&)>
struct Optional {
    using type = std::optional<T>;
    static constexpr std::string_view key = K.view();
    static ArgResult<type> read(const Call& call) {
        const Json* member = find_member(call.args, key);
        if (member == nullptr || member->is_null()) return type{};
        auto value = Read(*member);
        if (!value) return std::unexpected(invalid_args(key, call.command, value.error()));
        return type{std::move(*value)};
    }
};

template <Key K>
using Text = Required<K, std::string, read_text>;
template <Key K>
using OptText = Optional<K, std::string, read_text>;
template <Key K>
using Flag = Required<K, bool, read_flag>;
template <Key K>
using OptFlag = Optional<K, bool, read_flag>;
template <Key K>
using Int32 = Required<K, std::int32_t, read_int32>;
template <Key K>
using OptInt32 = Optional<K, std::int32_t, read_int32>;
template <Key K>
using Int64 = Required<K, std::int64_t, read_int64>;
template <Key K>
using Double = Required<K, double, read_double>;
template <Key K>
using TextList = Required<K, std::vector<std::string>, read_text_list>;
template <Key K>
using FilePath = Required<K, std::string, read_path>;
template <Key K>
using OptFilePath = Optional<K, std::string, read_path>;
template <Key K>
using FilePathList = Required<K, std::vector<std::string>, read_path_list>;
// The configured ffmpeg, kept as given: one holding a NUL names no tool
// (resolve_tool_path), where the empty path would mean the tools on PATH.
template <Key K>
using OptToolPath = Optional<K, std::string, read_text>;
template <Key K>
using OptFileFilterList = Optional<K, std::vector<FileFilter>, read_file_filter_list>;
template <Key K>
using DialogAnswerList = Required<K, std::vector<DialogAnswer>, read_dialog_answer_list>;

// Context parameter: the program state, looked up, never read from the args.
// A row that takes it may take the library lock (see the dispatcher).
struct State {
    using type = std::reference_wrapper<ProgramState>;
    static constexpr std::string_view key{};
    static ArgResult<type> read(const Call& call);
};

// The same, for a command that never takes the library lock (it reads the
// data folder or the start-up warnings): it runs at once even while a batch
// holds the library.
struct StateWithoutLibrary : State {};

// Context parameter: the window / application of the calling page.
struct Host {
    using type = std::reference_wrapper<AppHost>;
    static constexpr std::string_view key{};
    static ArgResult<type> read(const Call& call) { return std::ref(call.host); }
};

// Context parameter: the test hooks of a window driven by WebDriver. A row
// that takes it exists only in such a window.
struct Automation {
    using type = std::reference_wrapper<AutomationHooks>;
    static constexpr std::string_view key{};
    static ArgResult<type> read(const Call& call);
};

// Context parameter: the form the page asked the answer in.
struct Form {
    using type = AnswerForm;
    static constexpr std::string_view key{};
    static ArgResult<type> read(const Call& call) { return call.form; }
};

// Context parameter: the reply channel itself, for a command that answers
// later from a callback (a native dialog). Its function returns nothing and
// hands exactly one answer to the channel, as its last step.
struct Reply {
    using type = ReplyFn;
    static constexpr std::string_view key{};
    static ArgResult<type> read(const Call& call) { return call.reply; }
};

}  // namespace rk
