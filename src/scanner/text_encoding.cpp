/*
 * Turns tag bytes into UTF-8 and lower-cases UTF-8 text. The UTF-16 and Shift_JIS decoders walk
 * the bytes once, keeping a pending first half in `lead` until the next unit or byte completes or
 * breaks it. Malformed input is reported through the result's flag and U+FFFD in its text, so
 * decoding goes on after it. Lower-casing shares one ICU case map across calls and gives the text
 * back unchanged when ICU cannot map it.
 */
#include "scanner/text_encoding.hpp"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "core/utf8.hpp"

namespace rk {

namespace {

constexpr std::uint16_t kJis0208[] = {
#include "scanner/jis0208_index.inc"
};

void append_error(Decoded& decoded) {
    append_utf8(decoded.text, kReplacementCharacter);
    decoded.malformed = true;
}

Decoded decode_utf16(std::string_view bytes, bool big_endian) {
    Decoded decoded;
    decoded.text.reserve(bytes.size());
    const auto unit_at = [&](std::size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
    };
    // Zero can mean "none pending" because only 0xD800 to 0xDBFF are stored here.
    char16_t lead = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unit_at(i);
        if (lead != 0) {
            const char16_t high = lead;
            lead = 0;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
                append_utf8(decoded.text, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
            append_error(decoded);  // the unit is read again below
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) lead = unit;
        else if (unit >= 0xDC00 && unit <= 0xDFFF) append_error(decoded);
        else append_utf8(decoded.text, unit);
    }
    // A pending high surrogate and an odd last byte together still give a single U+FFFD.
    if (lead != 0 || i < bytes.size()) append_error(decoded);
    return decoded;
}

}  // namespace

Decoded decode_utf8(std::string_view bytes) {
    const bool malformed = !is_valid_utf8(bytes);
    return {malformed ? utf8_lossy(bytes) : std::string(bytes), malformed};
}

Decoded decode_utf16le(std::string_view bytes) { return decode_utf16(bytes, false); }
Decoded decode_utf16be(std::string_view bytes) { return decode_utf16(bytes, true); }

Decoded decode_shift_jis(std::string_view bytes) {
    Decoded decoded;
    decoded.text.reserve(bytes.size() * 3 / 2);
    unsigned char lead = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (lead != 0) {
            const unsigned char first = lead;
            lead = 0;
            const bool trail = (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
            if (trail) {
                // Each lead byte covers 188 trail bytes. The offsets change because trails skip
                // 0x7F and leads skip 0xA0 to 0xDF: 82 A0 gives 1 * 188 + 0xA0 - 0x41 = 283.
                const unsigned pointer =
                    (first - (first < 0xA0 ? 0x81 : 0xC1)) * 188 + byte - (byte < 0x7F ? 0x40 : 0x41);
                ++i;
                // Leads 0xF0 to 0xF9 map straight onto the private use area, U+E000 to U+E757,
                // without the table.
                if (pointer >= 8836 && pointer <= 10715) {
                    append_utf8(decoded.text, 0xE000 - 8836 + pointer);
                    continue;
                }
                // A zero entry marks a pointer with no character.
                if (pointer < std::size(kJis0208) && kJis0208[pointer] != 0) {
                    append_utf8(decoded.text, kJis0208[pointer]);
                    continue;
                }
                append_error(decoded);
                // An ASCII byte that failed as a trail byte is read again.
                if (byte < 0x80) --i;
                continue;
            }
            // An ASCII byte is not consumed, so a broken lead cannot swallow a delimiter; 0xFD to
            // 0xFF go with the lead under one error.
            append_error(decoded);
            if (byte < 0x80) continue;  // read again as ASCII below
            ++i;
            continue;
        }
        ++i;
        if (byte <= 0x80) append_utf8(decoded.text, byte);
        else if (byte >= 0xA1 && byte <= 0xDF) append_utf8(decoded.text, 0xFF61 - 0xA1 + byte);
        else if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) lead = byte;
        else append_error(decoded);
    }
    if (lead != 0) append_error(decoded);
    return decoded;
}

std::string lower_case(std::string_view utf8) {
    // The root locale: no Turkish dotless i or other tailoring, whatever the
    // user's locale is.
    static const std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, decltype(&ucasemap_close)>(ucasemap_open("", 0, &status), &ucasemap_close);
    }();
    // ASCII, the empty string included, needs no ICU and is lowered even when the map failed to
    // open.
    if (std::ranges::all_of(utf8, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string lowered(utf8);
        for (char& c : lowered)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return lowered;
    }
    if (map == nullptr) return std::string(utf8);
    // Lower-casing can lengthen text: U+023A takes two bytes, its lower case U+2C65 three.
    std::string lowered(utf8.size() + 16, '\0');
    // An overflow reports the length needed, so the second attempt fits. The status starts afresh
    // each time, since ICU does nothing when handed a failed one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = ucasemap_utf8ToLower(map.get(), lowered.data(), static_cast<int32_t>(lowered.size()),
                                                    utf8.data(), static_cast<int32_t>(utf8.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            lowered.assign(static_cast<std::size_t>(length), '\0');
            continue;
        }
        if (U_FAILURE(status)) return std::string(utf8);
        lowered.resize(static_cast<std::size_t>(length));
        return lowered;
    }
    return std::string(utf8);
}

}  // namespace rk
