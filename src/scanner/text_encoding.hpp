#pragma once
// Byte decoders and text rules of the scanner: tag text in its several
// encodings becomes UTF-8 here. UTF-8 itself is read by core/utf8, which
// decode_utf8 wraps.
#include <string>
#include <string_view>

namespace rk {

// A decoding: the text as UTF-8, every malformed sequence replaced by U+FFFD,
// and whether any was met.
struct Decoded {
    std::string text;
    bool malformed = false;
};

// Decoders of the WHATWG Encoding Standard (no byte-order-mark handling:
// callers that honour a mark strip it first). Written here rather than taken
// from iconv or ICU because their Shift_JIS tables and error rules differ
// from the standard's on exactly the bytes the tag repair depends on.
Decoded decode_utf8(std::string_view bytes);
Decoded decode_utf16le(std::string_view bytes);
Decoded decode_utf16be(std::string_view bytes);
Decoded decode_shift_jis(std::string_view bytes);

// The full Unicode lower-case mapping, the same in every locale.
std::string lower_case(std::string_view utf8);

}  // namespace rk
