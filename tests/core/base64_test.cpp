/*
 * Holds decode_base64 to one exact form of the text: what GLib's encoder writes must decode to the
 * same bytes, and the listed departures from it must be refused. A refusal is compared as a whole
 * string, so the wording, the symbol's decimal code and its offset, counted from zero, are fixed
 * here as well.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/base64.hpp"

namespace rk {
namespace {

TEST(Base64, DecodesWhatAStandardEncoderWrites) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Neighbouring lengths differ in padding: 1 byte ends in two signs, 2 bytes in one, 3 bytes in
    // none.
    for (std::size_t length = 0; length <= 70; ++length) {
        std::string bytes(length, '\0');
        for (auto& byte : bytes) byte = static_cast<char>(random());
        gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
        const std::string text(encoded);
        g_free(encoded);
        EXPECT_EQ(decode_base64(text), bytes) << text;
    }
}

TEST(Base64, RefusesAllButTheCanonicalFormWithTheFirstFault) {
    struct Case {
        std::string text;
        std::string error;
    };
    // In "TR==" the letters stand for 19 and 17. The byte takes all six bits of T and the top two
    // of R, which leaves R's low bits 0001 over, so R is refused where Q, 16, passes.
    const Case cases[] = {
        {"data:image/webp;base64,UklG", "Invalid symbol 58, offset 4."},
        {"TWFu\n", "Invalid symbol 10, offset 4."},
        {"T:Fu\n", "Invalid symbol 10, offset 4."},  // a stray last byte is named first
        {"TWFu\r\nTWFu", "Invalid symbol 13, offset 4."},
        {"TW Fu", "Invalid symbol 32, offset 2."},
        {"TW-u", "Invalid symbol 45, offset 2."},  // URL-safe letters
        {"TW_u", "Invalid symbol 95, offset 2."},
        {"\xc3\xa9QQ", "Invalid symbol 195, offset 0."},
        {"TQ==TWFu", "Invalid symbol 61, offset 2."},  // padding before the end
        {"TQ=a", "Invalid symbol 61, offset 2."},
        {"T===", "Invalid symbol 61, offset 1."},
        {"====", "Invalid symbol 61, offset 0."},
        {"TWFu=", "Invalid symbol 61, offset 4."},
        {"TWFuTQ===", "Invalid symbol 61, offset 6."},
        {"TWFuA=", "Invalid symbol 61, offset 5."},
        {"A", "Invalid input length: 1"},
        {"TWFuT", "Invalid input length: 5"},
        {"TQ", "Invalid padding"},  // padding left off
        {"TWE", "Invalid padding"},
        {"TQ=", "Invalid padding"},
        {"TWFuTQ", "Invalid padding"},
        {"TR==", "Invalid last symbol 82, offset 1."},  // leftover bits not zero
        {"TWF=", "Invalid last symbol 70, offset 2."},
        {"TWFuTWF=", "Invalid last symbol 70, offset 6."},
    };
    for (const auto& c : cases) EXPECT_EQ(decode_base64(c.text), std::unexpected(c.error)) << c.text;
}

}  // namespace
}  // namespace rk
