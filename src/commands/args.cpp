/*
 * Turns the JSON arguments of a command into typed values, or into an error text that says what
 * was expected. Small readers for single values are combined into readers for lists and records,
 * and the first error found is passed up unchanged. State and Automation take their value from the
 * call itself instead of the JSON.
 */
#include "commands/args.hpp"

#include <fmt/format.h>

#include <limits>

#include "core/paths.hpp"

namespace rk {

namespace {

// The unsigned case comes first because is_number_integer is true for unsigned values as well, and
// reading one above the int64 range as signed would change it. For i32, 2147483648 is refused by
// the first branch and -2147483649 by the second. A number with a fraction part, even 3.0, is of
// the wrong kind.
template <class Int>
ArgResult<Int> read_integer(const Json& value, std::string_view expected) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<Int>::max()))
            return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", number, expected));
        return static_cast<Int>(number);
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < std::numeric_limits<Int>::min() || number > std::numeric_limits<Int>::max())
            return std::unexpected(fmt::format("invalid value: integer `{}`, expected {}", number, expected));
        return static_cast<Int>(number);
    }
    return std::unexpected(wrong_kind(value, expected));
}

// All or nothing: the first element that read_one refuses ends the reading, and its error is
// returned without the items read so far. An empty array gives an empty list.
template <class T, class ReadOne>
ArgResult<std::vector<T>> read_list(const Json& value, ReadOne read_one) {
    if (!value.is_array()) return std::unexpected(wrong_kind(value, "a sequence"));
    std::vector<T> items;
    items.reserve(value.size());
    for (const auto& element : value) {
        auto item = read_one(element);
        if (!item) return std::unexpected(item.error());
        items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

// Null means that args is no object or lacks the key. A member whose value is JSON null still
// gives a pointer. The pointer refers into args and must not outlive it.
const Json* find_member(const Json& args, std::string_view key) {
    if (!args.is_object()) return nullptr;
    auto it = args.find(key);
    return it == args.end() ? nullptr : &*it;
}

ArgResult<std::string> read_text(const Json& value) {
    if (!value.is_string()) return std::unexpected(wrong_kind(value, "a string"));
    return value.get<std::string>();
}

ArgResult<bool> read_flag(const Json& value) {
    if (!value.is_boolean()) return std::unexpected(wrong_kind(value, "a boolean"));
    return value.get<bool>();
}

ArgResult<std::int32_t> read_int32(const Json& value) { return read_integer<std::int32_t>(value, "i32"); }

ArgResult<std::int64_t> read_int64(const Json& value) { return read_integer<std::int64_t>(value, "i64"); }

// Integers are accepted too, so 3 is read as 3.0.
ArgResult<double> read_double(const Json& value) {
    if (!value.is_number()) return std::unexpected(wrong_kind(value, "f64"));
    return value.get<double>();
}

ArgResult<std::vector<std::string>> read_text_list(const Json& value) {
    return read_list<std::string>(value, read_text);
}

// The text is checked first and only then converted by path_from_text, so a value that is no
// string gives the same error as read_text.
ArgResult<std::string> read_path(const Json& value) {
    auto text = read_text(value);
    if (!text) return text;
    return path_from_text(std::move(*text));
}

ArgResult<std::vector<std::string>> read_path_list(const Json& value) {
    return read_list<std::string>(value, read_path);
}

ArgResult<std::vector<FileFilter>> read_file_filter_list(const Json& value) {
    static constexpr std::string_view expected = "a sequence of {name, extensions}";
    // read_list would refuse a non-array as well, but its message would only ask for a sequence;
    // this one names the whole shape.
    if (!value.is_array()) return std::unexpected(wrong_kind(value, expected));
    return read_list<FileFilter>(value, [](const Json& element) -> ArgResult<FileFilter> {
        // For an element that is no object find_member returns null, so it ends in the same error
        // as a missing member. Other members are ignored.
        const Json* name = find_member(element, "name");
        const Json* extensions = find_member(element, "extensions");
        if (name == nullptr || extensions == nullptr) return std::unexpected(wrong_kind(element, expected));
        auto text = read_text(*name);
        if (!text) return std::unexpected(text.error());
        auto list = read_text_list(*extensions);
        if (!list) return std::unexpected(list.error());
        return FileFilter{std::move(*text), std::move(*list)};
    });
}

ArgResult<std::vector<DialogAnswer>> read_dialog_answer_list(const Json& value) {
    return read_list<DialogAnswer>(value, [](const Json& element) -> ArgResult<DialogAnswer> {
        // Null becomes an empty answer, which stands for cancel. An empty array is different: it
        // becomes an answer with a list of no paths.
        if (element.is_null()) return DialogAnswer{};
        if (element.is_string()) return DialogAnswer{element.get<std::string>()};
        if (element.is_array()) {
            auto paths = read_text_list(element);
            if (!paths) return std::unexpected(paths.error());
            return DialogAnswer{std::move(*paths)};
        }
        return std::unexpected(wrong_kind(element, "a path, a list of paths or null"));
    });
}

// The reference leads to the caller's own state, so a command's changes reach it. A call without a
// state gets an error that names the command.
ArgResult<State::type> State::read(const Call& call) {
    if (call.state == nullptr)
        return std::unexpected(fmt::format("state not managed for field `state` on command `{}`", call.command));
    return std::ref(*call.state);
}

// The host decides whether automation is served: one that returns no hooks makes the command fail
// here, before it runs.
ArgResult<Automation::type> Automation::read(const Call& call) {
    AutomationHooks* hooks = call.host.automation();
    if (hooks == nullptr)
        return std::unexpected(
            fmt::format("command `{}` is only served in a window driven by WebDriver", call.command));
    return std::ref(*hooks);
}

}  // namespace rk
