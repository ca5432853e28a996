#pragma once
// Answers of the command layer: each command's value as compact JSON text,
// or the plain message of a rejection.
#include <expected>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/database.hpp"
#include "core/json_writer.hpp"

namespace rk {

struct CommandReply {
    bool ok = false;
    std::string body;
};

// The one-shot channel a request is answered through.
using ReplyFn = std::function<void(CommandReply)>;

template <class T>
struct is_expected : std::false_type {};
template <class T, class E>
struct is_expected<std::expected<T, E>> : std::true_type {};

// A command's message as the page sees it; a database failure answers its
// own text, alone.
inline std::string rejection_text(std::string message) { return message; }
inline std::string rejection_text(DbError error) { return sql_error_to_string(std::move(error)); }

// Turns what a command function returned into the reply: a plain value or
// the value of a successful result as JSON (null for none), a message or a
// database failure as a rejection.
template <class R>
CommandReply make_reply(R&& result) {
    using Plain = std::remove_cvref_t<R>;
    if constexpr (is_expected<Plain>::value) {
        if (!result) return {false, rejection_text(std::move(result.error()))};
        if constexpr (std::is_void_v<typename Plain::value_type>) return {true, "null"};
        else return {true, to_json_text(std::move(*result))};
    } else {
        return {true, to_json_text(result)};
    }
}

}  // namespace rk
