#pragma once
// The one UTF-8 decoder. Well-formed is the Unicode rule: shortest form, no
// surrogates, nothing past U+10FFFF. Where bytes are not well-formed, each
// maximal subpart (the longest start of a character that the bytes there
// begin, at least one byte) is one error, as the WHATWG Encoding Standard
// counts them: a lossy decoding puts one U+FFFD in its place, so
// "a" E2 82 "b" becomes "a\uFFFDb".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rk {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// The sequence at the start of non-empty `bytes`.
struct Utf8Sequence {
    enum Kind {
        character,   // a well-formed character
        ill_formed,  // a maximal subpart that the byte after it (or its lead byte) breaks
        truncated,   // a maximal subpart cut short by the end of `bytes`
    };
    Kind kind;
    int length;     // a character's 1 to 4 bytes, an error's 1 to 3
    char32_t code;  // the character, or U+FFFD for an error
};
Utf8Sequence first_utf8_sequence(std::string_view bytes);

struct Utf8Scan {
    std::size_t valid_up_to;  // bytes of whole, valid characters from the start
    bool truncated;           // what follows is only an unfinished character at the very end
};

// Where `bytes` stops being UTF-8: valid_up_to == size when all of it is.
Utf8Scan scan_utf8(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// The text of the first error, e.g. "invalid utf-8 sequence of 1 bytes from
// index 3" or "incomplete utf-8 byte sequence from index 0"; none for
// valid UTF-8. Database reads and their messages quote it.
std::optional<std::string> utf8_error(std::string_view bytes);

// `bytes` as UTF-8 text, each error replaced by one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

bool is_utf8_continuation(unsigned char byte);

void append_utf8(std::string& out, char32_t code);

}  // namespace rk
