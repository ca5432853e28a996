/*
 * Trims white space from both ends of a text by decoding one UTF-8 character at a time, forward
 * from the start and then backward from the end.
 */
#include "core/names.hpp"

#include "core/utf8.hpp"

namespace rk {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Sequence first = first_utf8_sequence(text.substr(begin));
        if (first.kind != Utf8Sequence::character || !is_white_space(first.code)) break;
        begin += first.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Steps back over continuation bytes to the lead byte: for a trailing U+3000 (E3 80 80)
        // start moves back two more bytes.
        std::size_t start = end - 1;
        while (start > begin && is_utf8_continuation(text[start])) --start;
        const Utf8Sequence last = first_utf8_sequence(text.substr(start, end - start));
        // A sequence that stops short of end has stray bytes after it, so trimming stops there.
        if (last.kind != Utf8Sequence::character || start + last.length != end || !is_white_space(last.code)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace rk
