#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/quoted_text.hpp"
#include "core/utf8.hpp"

namespace rk {
namespace {

const std::string kBad = "\xEF\xBF\xBD";

// Every reader of UTF-8 in the core goes through the one decoder: its
// validity, its lossy text (one U+FFFD per maximal subpart) and the error
// text database reads quote.
TEST(Utf8, OneDecoderForValidityLossyTextAndErrors) {
    const struct {
        std::string bytes;
        std::string lossy;
        std::optional<std::string> error;
    } cases[] = {
        {"", "", std::nullopt},
        {std::string("a\0b", 3), std::string("a\0b", 3), std::nullopt},  // NUL is a character like any other
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80", std::nullopt},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", std::nullopt},  // U+10FFFF, the last code point
        // Truncated: the unfinished character at the end is one error.
        {"\xE3\x81", kBad, "incomplete utf-8 byte sequence from index 0"},
        {"ab\xF0\x9F\x98", "ab" + kBad, "incomplete utf-8 byte sequence from index 2"},
        // A maximal subpart broken by the byte after it is one error; that byte is read again.
        {"a\xE2\x82"
         "b",
         "a" + kBad + "b", "invalid utf-8 sequence of 2 bytes from index 1"},
        {"\xE3\x81x", kBad + "x", "invalid utf-8 sequence of 2 bytes from index 0"},
        {"\xF0\x9F\xE3\x81\x82", kBad + "\xE3\x81\x82", "invalid utf-8 sequence of 2 bytes from index 0"},
        // Bytes that begin nothing: each is an error of its own.
        {"ab\xFF", "ab" + kBad, "invalid utf-8 sequence of 1 bytes from index 2"},
        {"\x80\xBF", kBad + kBad, "invalid utf-8 sequence of 1 bytes from index 0"},
        {"\xC0\xAF"
         "a",
         kBad + kBad + "a", "invalid utf-8 sequence of 1 bytes from index 0"},                   // overlong
        {"\xE0\x80\xAF", kBad + kBad + kBad, "invalid utf-8 sequence of 1 bytes from index 0"},  // overlong
        {"\xED\xA0\x80", kBad + kBad + kBad, "invalid utf-8 sequence of 1 bytes from index 0"},  // surrogate
        {"\xF4\x90\x80\x80", kBad + kBad + kBad + kBad,
         "invalid utf-8 sequence of 1 bytes from index 0"},  // > U+10FFFF
        {"\xF5\x80", kBad + kBad, "invalid utf-8 sequence of 1 bytes from index 0"},
    };
    for (const auto& c : cases) {
        const auto name = testing::PrintToString(c.bytes);
        EXPECT_EQ(utf8_lossy(c.bytes), c.lossy) << name;
        EXPECT_EQ(utf8_error(c.bytes), c.error) << name;
        EXPECT_EQ(is_valid_utf8(c.bytes), !c.error) << name;
        const Utf8Scan scan = scan_utf8(c.bytes);
        EXPECT_EQ(scan.valid_up_to == c.bytes.size(), !c.error) << name;
        EXPECT_EQ(scan.truncated, c.error && c.error->starts_with("incomplete")) << name;
    }
}

TEST(Utf8, DecodesCodePointsOfEveryLength) {
    const struct {
        std::string bytes;
        char32_t code;
    } cases[] = {
        {"A", U'A'},
        {"\xC3\xA9", U'\u00E9'},
        {"\xD0\x90", U'\u0410'},
        {"\xDF\xBF", U'\u07FF'},
        {"\xE3\x81\x82", U'\u3042'},
        {"\xEF\xBB\xBF", U'\uFEFF'},
        {"\xF0\x9F\x98\x80", U'\U0001F600'},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF'},
    };
    for (const auto& c : cases) {
        const Utf8Sequence sequence = first_utf8_sequence(c.bytes);
        EXPECT_EQ(sequence.kind, Utf8Sequence::character) << testing::PrintToString(c.bytes);
        EXPECT_EQ(sequence.length, static_cast<int>(c.bytes.size())) << testing::PrintToString(c.bytes);
        EXPECT_EQ(sequence.code, c.code) << testing::PrintToString(c.bytes);
        std::string encoded;
        append_utf8(encoded, c.code);
        EXPECT_EQ(encoded, c.bytes);
    }
}

// Messages keep letters of every script and show what cannot be seen.
TEST(QuotedText, LettersStayInvisibleCharactersAndBadBytesAreEscaped) {
    EXPECT_EQ(quoted_for_message("\xD0\x90\xD0\xB1 \xE8\x98\xAD"), "\"\xD0\x90\xD0\xB1 \xE8\x98\xAD\"");
    EXPECT_EQ(quoted_for_message("\xEF\xBB\xBF"
                                 "a\tb\xD8\x9C"),
              "\"\\u{feff}a\\tb\\u{61c}\"");
    EXPECT_EQ(quoted_for_message("a\xE2\x82"
                                 "b"),
              "\"a\\xE2\\x82b\"");
}

}  // namespace
}  // namespace rk
