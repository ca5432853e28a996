#pragma once
// Compact JSON written straight into a string.
//
// Command answers for 100,000-item libraries are streamed here instead of
// being built as a JSON document first; the format rules (whole doubles keep
// ".0", non-finite doubles are null) are those of the command layer.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace rk {

class JsonWriter {
public:
    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    JsonWriter& key(std::string_view name);

    JsonWriter& null();
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(std::int32_t number) { return value(std::int64_t{number}); }
    JsonWriter& value(std::uint64_t number);
    JsonWriter& value(std::uint32_t number) { return value(std::uint64_t{number}); }
    JsonWriter& value(double number);
    template <class T>
    JsonWriter& value(const std::optional<T>& maybe) {
        return maybe ? value(*maybe) : null();
    }
    // Inserts already-written JSON text as one value.
    JsonWriter& raw(std::string_view json);

    const std::string& str() const& { return out_; }
    std::string str() && { return std::move(out_); }
    void reserve(std::size_t bytes) { out_.reserve(bytes); }
    // Has the memory for the next `bytes` of a large answer mapped ahead, a
    // few megabytes at a time: page by page, the first writes into a fresh
    // 100 MB buffer cost more than the writing itself. Call it per record.
    void prefault(std::size_t bytes);

private:
    void separate();
    std::string out_;
    bool need_comma_ = false;
    const char* prefaulted_buffer_ = nullptr;
    std::size_t prefaulted_ = 0;
};

// A value already written as JSON text: a command that streams a large
// answer hands it over whole, without a second copy.
struct JsonText {
    std::string text;
};

// The shortest digits that read back as the same double, in plain notation
// for magnitudes from 1e-5 up to 1e16 (whole numbers keep ".0": 12.0,
// 0.00001, 83.458) and in exponent notation beyond (1e-6, 1.5e-7, 1e+16);
// non-finite values are written as null.
std::string format_json_double(double number);

// The same JSON text with every non-ASCII character written as a \u escape
// (a pair of them beyond U+FFFF); `json` must be valid UTF-8. Text that is
// all ASCII already is handed back as it is, without a copy.
std::string ascii_only_json(std::string json);

// Appends `text` as a JSON string literal: quote, backslash and the bytes
// below 0x20 escaped (\b \t \n \f \r or \u00xx), everything else as it is.
void append_json_string(std::string& out, std::string_view text);

// A JSON string literal for `text` (quotes included).
std::string json_quote(std::string_view text);

// ---- Values in their JSON form ----------------------------------------------
// write_value writes any answer or event payload value: plain values, lists,
// maps, optionals (null for none), alternatives, and every record that
// provides write_json.

inline void write_value(JsonWriter& out, bool flag) { out.value(flag); }
inline void write_value(JsonWriter& out, std::int32_t number) { out.value(number); }
inline void write_value(JsonWriter& out, std::int64_t number) { out.value(number); }
inline void write_value(JsonWriter& out, std::uint32_t number) { out.value(number); }
inline void write_value(JsonWriter& out, std::uint64_t number) { out.value(number); }
inline void write_value(JsonWriter& out, double number) { out.value(number); }
inline void write_value(JsonWriter& out, const std::string& text) { out.value(text); }
inline void write_value(JsonWriter& out, std::string_view text) { out.value(text); }
inline void write_value(JsonWriter& out, const JsonText& json) { out.raw(json.text); }
inline void write_value(JsonWriter& out, std::monostate) { out.null(); }

template <class Record>
requires requires(JsonWriter& out, const Record& r) { write_json(out, r); }
void write_value(JsonWriter& out, const Record& record) { write_json(out, record); }

template <class T>
void write_value(JsonWriter& out, const std::optional<T>& maybe) {
    if (maybe) write_value(out, *maybe);
    else out.null();
}

template <class... T>
void write_value(JsonWriter& out, const std::variant<T...>& alternatives) {
    std::visit([&out](const auto& value) { write_value(out, value); }, alternatives);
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
void write_value(JsonWriter& out, const std::map<std::string, T>& map) {
    write_map(out, map);
}
template <class T>
void write_value(JsonWriter& out, const std::unordered_map<std::string, T>& map) {
    write_map(out, map);
}

template <class T>
std::string to_json_text(const T& value) {
    JsonWriter out;
    write_value(out, value);
    return std::move(out).str();
}

// Already-written JSON is answered as it stands.
inline std::string to_json_text(JsonText&& json) { return std::move(json.text); }

}  // namespace rk
