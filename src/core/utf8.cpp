/*
 * Decodes, checks, repairs and encodes UTF-8. One function decodes a single sequence and
 * classifies its failure; the scan repeats it up to the first error, and the validity test, the
 * error text and the lossy conversion all rest on that scan. The last two decode again where the
 * scan stopped, to learn how long the error is. No state is kept between calls.
 */
#include "core/utf8.hpp"

#include <fmt/format.h>

namespace rk {

namespace {

// The length the lead byte announces and the range its second byte must
// lie in (which excludes overlong forms, surrogates and values past
// U+10FFFF); 0 for a byte that cannot begin a character.
int sequence_width(unsigned char lead, unsigned char& lo, unsigned char& hi) {
    lo = 0x80;
    hi = 0xBF;
    if (lead < 0x80) return 1;
    // C0 and C1 could begin only overlong two-byte forms, so they fall through to 0.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 9F BF would spell U+07FF, which fits in two bytes, so the second byte has to start at
        // A0.
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
        return 4;
    }
    return 0;
}

}  // namespace

Utf8Sequence first_utf8_sequence(std::string_view bytes) {
    const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lo, hi;
    const int width = sequence_width(byte(0), lo, hi);
    if (width == 0) return {Utf8Sequence::ill_formed, 1, kReplacementCharacter};
    if (width == 1) return {Utf8Sequence::character, 1, byte(0)};
    // The mask keeps the lead byte's payload bits: for width 3 it is 0x0F, so E2 gives 2, and 82
    // AC then complete 0x20AC.
    char32_t code = byte(0) & (0x7F >> width);
    for (int k = 1; k < width; ++k) {
        // The end is tested before the byte is read. At this point k bytes have proved good, so E2
        // 82 at the end is truncated with length 2.
        if (static_cast<std::size_t>(k) == bytes.size()) return {Utf8Sequence::truncated, k, kReplacementCharacter};
        if (byte(k) < lo || byte(k) > hi) return {Utf8Sequence::ill_formed, k, kReplacementCharacter};
        code = (code << 6) | (byte(k) & 0x3F);
        // The narrowed range applies to the second byte alone; later ones may be any continuation
        // byte.
        lo = 0x80;
        hi = 0xBF;
    }
    return {Utf8Sequence::character, width, code};
}

Utf8Scan scan_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Sequence sequence = first_utf8_sequence(bytes.substr(i));
        if (sequence.kind != Utf8Sequence::character) return {i, sequence.kind == Utf8Sequence::truncated};
        i += sequence.length;
    }
    return {bytes.size(), false};
}

bool is_valid_utf8(std::string_view bytes) { return scan_utf8(bytes).valid_up_to == bytes.size(); }

std::optional<std::string> utf8_error(std::string_view bytes) {
    const std::size_t at = scan_utf8(bytes).valid_up_to;
    if (at == bytes.size()) return std::nullopt;
    const Utf8Sequence error = first_utf8_sequence(bytes.substr(at));
    if (error.kind == Utf8Sequence::truncated) return fmt::format("incomplete utf-8 byte sequence from index {}", at);
    return fmt::format("invalid utf-8 sequence of {} bytes from index {}", error.length, at);
}

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    // Each round copies the valid run and replaces one error. An error is at least one byte long,
    // so the input shrinks and the loop ends.
    for (;;) {
        const std::size_t valid = scan_utf8(bytes).valid_up_to;
        text.append(bytes.substr(0, valid));
        if (valid == bytes.size()) return text;
        append_utf8(text, kReplacementCharacter);
        bytes.remove_prefix(valid + first_utf8_sequence(bytes.substr(valid)).length);
    }
}

bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Surrogates and values past U+10FFFF are not tested for, so the caller must pass a real
// character.
void append_utf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace rk
