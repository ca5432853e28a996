#pragma once
#include <cstddef>
#include <string_view>

namespace rk {

struct Utf8Scan {
    std::size_t valid_up_to;  // bytes of whole, valid characters from the start
    bool truncated;           // what follows is only an unfinished character at the very end
};

// Where `bytes` stops being UTF-8: valid_up_to == size when all of it is.
Utf8Scan scan_utf8(std::string_view bytes);

// The character at the start of `bytes`: its length (1 to 4) and code point,
// or 0 when the bytes there are not a well-formed character.
int decode_utf8_char(std::string_view bytes, char32_t& code);

}  // namespace rk
