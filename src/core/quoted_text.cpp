/*
 * Builds the quoted form by decoding the text from the front, one UTF-8 sequence per turn, and
 * choosing whether to copy it or escape it. Two sets of ranges name the code points that would be
 * invisible or would attach to the character before them. Bytes that do not decode are escaped one
 * by one, so malformed input still gives a message.
 */
#include "core/quoted_text.hpp"

#include <fmt/format.h>

#include "core/utf8.hpp"

namespace rk {

namespace {

// Control and format characters: nothing a reader could see.
bool is_unprintable(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x61C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The combining-mark blocks, the kana voicing marks (decomposed Japanese
// file names carry them) and the variation selectors.
bool is_combining(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x3099 || c == 0x309A ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

}  // namespace

std::string quoted_for_message(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const auto [kind, width, code] = first_utf8_sequence(text);
        if (kind != Utf8Sequence::character) {
            out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[0]));
            // Only one byte is dropped, so decoding resumes at the very next one: the byte FF
            // followed by "a" gives \xFF and then a plain a.
            text.remove_prefix(1);
            continue;
        }
        switch (code) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (is_unprintable(code) || is_combining(code))
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(code));
                else out.append(text.substr(0, width));
        }
        text.remove_prefix(width);
    }
    out += '"';
    return out;
}

}  // namespace rk
