#pragma once
// Result writers: each command's value as compact JSON text.
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json_writer.hpp"
#include "core/records.hpp"

namespace rk {

// One answer of the command layer: the JSON text of the result, or the plain
// message of a rejection.
struct CommandReply {
    bool ok = false;
    std::string body;
};

inline void write_value(JsonWriter& out, bool flag) { out.value(flag); }
inline void write_value(JsonWriter& out, std::int32_t number) { out.value(number); }
inline void write_value(JsonWriter& out, std::int64_t number) { out.value(number); }
inline void write_value(JsonWriter& out, std::uint32_t number) { out.value(number); }
inline void write_value(JsonWriter& out, std::uint64_t number) { out.value(number); }
inline void write_value(JsonWriter& out, double number) { out.value(number); }
inline void write_value(JsonWriter& out, const std::string& text) { out.value(text); }
inline void write_value(JsonWriter& out, const JsonText& json) { out.raw(json.text); }

// Records (`Video`, `Tag`, ... and each family's own) provide write_json.
template <class Record>
    requires requires(JsonWriter& out, const Record& r) { write_json(out, r); }
void write_value(JsonWriter& out, const Record& record) {
    write_json(out, record);
}

template <class T>
void write_value(JsonWriter& out, const std::optional<T>& maybe) {
    if (maybe) write_value(out, *maybe);
    else out.null();
}

template <class T>
void write_value(JsonWriter& out, const std::vector<T>& items) {
    out.begin_array();
    for (const auto& item : items) write_value(out, item);
    out.end_array();
}

template <class A, class B>
void write_value(JsonWriter& out, const std::pair<A, B>& pair) {
    out.begin_array();
    write_value(out, pair.first);
    write_value(out, pair.second);
    out.end_array();
}

template <class Map>
void write_map(JsonWriter& out, const Map& map) {
    out.begin_object();
    for (const auto& [key, value] : map) {
        out.key(key);
        write_value(out, value);
    }
    out.end_object();
}

template <class T>
void write_value(JsonWriter& out, const std::map<std::string, T>& map) { write_map(out, map); }
template <class T>
void write_value(JsonWriter& out, const std::unordered_map<std::string, T>& map) { write_map(out, map); }

template <class T>
std::string to_json_text(const T& value) {
    JsonWriter out;
    write_value(out, value);
    return std::move(out).str();
}

// Already-written JSON is answered as it stands.
inline std::string to_json_text(JsonText&& json) { return std::move(json.text); }

template <class T>
struct is_expected : std::false_type {};
template <class T, class E>
struct is_expected<std::expected<T, E>> : std::true_type {};

// Turns what a command function returned into the reply: a plain value or
// the value of a successful result as JSON (null for none), a message as a
// rejection.
template <class R>
CommandReply make_reply(R&& result) {
    using Plain = std::remove_cvref_t<R>;
    if constexpr (is_expected<Plain>::value) {
        if (!result) return {false, std::move(result.error())};
        if constexpr (std::is_void_v<typename Plain::value_type>) return {true, "null"};
        else return {true, to_json_text(std::move(*result))};
    } else {
        return {true, to_json_text(result)};
    }
}

}  // namespace rk
