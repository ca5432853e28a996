#include "core/utf8.hpp"

namespace rk {

namespace {

// The length the lead byte announces and the range its second byte must
// lie in (which excludes overlong forms, surrogates and values past
// U+10FFFF); 0 for a byte that cannot begin a character.
int sequence_width(unsigned char lead, unsigned char& lo, unsigned char& hi) {
    lo = 0x80;
    hi = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) {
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

Utf8Scan scan_utf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        unsigned char lo, hi;
        const int width = sequence_width(s[i], lo, hi);
        if (width == 0) return {i, false};
        for (int k = 1; k < width; ++k) {
            if (i + k == n) return {i, true};
            const unsigned char b = s[i + k];
            if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return {i, false};
        }
        i += width;
    }
    return {n, false};
}

int decode_utf8_char(std::string_view bytes, char32_t& code) {
    if (bytes.empty()) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    unsigned char lo, hi;
    const int width = sequence_width(s[0], lo, hi);
    if (width == 0 || bytes.size() < static_cast<std::size_t>(width)) return 0;
    code = width == 1 ? s[0] : s[0] & (0x7F >> (width + 1));
    for (int k = 1; k < width; ++k) {
        if (k == 1 ? (s[k] < lo || s[k] > hi) : (s[k] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (s[k] & 0x3F);
    }
    return width;
}

}  // namespace rk
