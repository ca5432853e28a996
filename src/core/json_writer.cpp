/*
 * Builds compact JSON text by appending to one string. The JsonWriter methods share need_comma_:
 * separate() runs before a key, value or opening bracket and puts in a comma when an item precedes
 * it. Strings go through append_json_string and doubles through format_json_double, which also
 * work on their own. Nesting is not tracked, so the caller must pair begin and end calls and
 * follow each key with one value.
 */
#include "core/json_writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/platform.hpp"

namespace rk {

namespace {

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Length of the run at the start of `text` that needs no escape, eight bytes
// at a time: listings of 100,000 records are mostly plain text.
std::size_t plain_run(std::string_view text) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    // Nonzero exactly when some byte of v is zero: subtracting 1 sets the top bit of a zero byte,
    // and ~v rules out bytes that had it already. XOR with a repeated character below turns each
    // match into such a zero byte.
    const auto has_zero_byte = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t block;
        std::memcpy(&block, text.data() + i, 8);
        // ~block keeps bytes of 0x80 and up, such as those of UTF-8 text, from counting as control
        // bytes.
        const std::uint64_t control = (block - 0x20 * ones) & ~block & highs;  // a byte below 0x20
        // A hit only says that the block holds such a byte; the loop below finds which, and also
        // takes the last seven or fewer bytes.
        if (control | has_zero_byte(block ^ ('"' * ones)) | has_zero_byte(block ^ ('\\' * ones))) break;
    }
    while (i < text.size() && !needs_escape(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out.push_back('"');
    while (!text.empty()) {
        const std::size_t plain = plain_run(text);
        out.append(text.data(), plain);
        if (plain == text.size()) break;
        const auto c = static_cast<unsigned char>(text[plain]);
        text.remove_prefix(plain + 1);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
        }
    }
    out.push_back('"');
}

std::string format_json_double(double number) {
    if (!std::isfinite(number)) return "null";
    // -0.0 < 0 is false, so the sign test further down would lose the minus.
    if (number == 0) return std::signbit(number) ? "-0.0" : "0.0";
    // The shortest digits that read back, from the scientific form "-d.ddde+XX".
    std::array<char, 40> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), number, std::chars_format::scientific);
    const std::string_view scientific(buf.data(), end);
    const std::size_t mark = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, mark))
        if (c >= '0' && c <= '9') digits.push_back(c);
    int exponent = 0;
    // from_chars takes a minus but not a plus, so a plus is skipped.
    std::from_chars(scientific.data() + mark + 1 + (scientific[mark + 1] == '+'), scientific.data() + scientific.size(),
                    exponent);
    std::string text = number < 0 ? "-" : "";
    // The exponent places the first digit. 83.458 has digits 83458 and exponent 1, so two digits
    // stand before the point; 100 has digit 1 and exponent 2, so two zeros are filled in to give
    // 100.0; 0.00001 has exponent -5, so four zeros follow the point.
    if (exponent >= -5 && exponent <= 15) {
        if (exponent < 0) {
            text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        } else {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                text += digits + std::string(whole - digits.size(), '0') + ".0";
            } else {
                text += digits.substr(0, whole) + "." + digits.substr(whole);
            }
        }
    } else {
        text += digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        text += exponent < 0 ? "e-" : "e+";
        text += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    return text;
}

std::string ascii_only_json(std::string json) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto wide = std::ranges::find_if(json, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (wide == json.end()) return json;
    std::string out;
    out.reserve(json.size() + json.size() / 8);
    out.append(json.begin(), wide);
    auto escape = [&](unsigned unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(hex[(unit >> shift) & 0xF]);
    };
    for (std::size_t i = static_cast<std::size_t>(wide - json.begin()); i < json.size();) {
        const auto lead = static_cast<unsigned char>(json[i]);
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const int width = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        unsigned code = lead & (0x7F >> width);
        for (int k = 1; k < width && i + k < json.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(json[i + k]) & 0x3F);
        i += width;
        if (code < 0x10000) {
            escape(code);
        } else {
            escape(0xD800 + ((code - 0x10000) >> 10));
            escape(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string json_quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    append_json_string(out, text);
    return out;
}

void JsonWriter::separate() {
    if (need_comma_) out_.push_back(',');
    need_comma_ = true;
}

JsonWriter& JsonWriter::begin_object() {
    separate();
    out_.push_back('{');
    need_comma_ = false;
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    out_.push_back('}');
    // The closed object is now an item of its parent, so what follows needs a comma even if the
    // object was empty.
    need_comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    separate();
    out_.push_back('[');
    need_comma_ = false;
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    out_.push_back(']');
    need_comma_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    append_json_string(out_, name);
    out_.push_back(':');
    need_comma_ = false;
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    append_json_string(out_, text);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    // An int64 takes at most 20 characters, so the conversion cannot fail and ec is not checked.
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), number);
    out_.append(buf.data(), end);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t number) {
    separate();
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), number);
    out_.append(buf.data(), end);
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    separate();
    out_ += format_json_double(number);
    return *this;
}

void JsonWriter::prefault(std::size_t bytes) {
    constexpr std::size_t kStep = std::size_t{4} << 20;
    // What was mapped for the old buffer says nothing about this one, so counting restarts at the
    // bytes already written.
    if (out_.data() != prefaulted_buffer_) {  // a new buffer
        prefaulted_buffer_ = out_.data();
        prefaulted_ = out_.size();
    }
    // Capped at the capacity: this never grows the string, so a reserve beforehand decides how
    // much can be mapped.
    const std::size_t needed = std::min(out_.size() + bytes, out_.capacity());
    if (needed <= prefaulted_) return;
    // Goes at least 4 MiB ahead where the capacity allows: from 0, a 1,000-byte request maps 4
    // MiB, and later calls return above until size plus request passes that.
    const std::size_t until = std::min(out_.capacity(), std::max(needed, prefaulted_ + kStep));
    platform::prefault_memory(out_.data() + prefaulted_, until - prefaulted_);
    prefaulted_ = until;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
    separate();
    // Neither checked nor escaped: json must be one complete value.
    out_ += json;
    return *this;
}

}  // namespace rk
