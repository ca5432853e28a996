/*
 * Checks that `trim_white_space` strips Unicode white space from both ends, characters of several
 * bytes included, keeps it inside the text, and leaves a lone `é`, two bytes in UTF-8, in one
 * piece.
 */
#include <gtest/gtest.h>

#include "core/names.hpp"

namespace rk {
namespace {

TEST(Names, TrimWhiteSpaceAtBothEnds) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"name", "name"},
        {" \t\n\v\f\rname\r\n", "name"},
        {"\u3000名前\u3000", "名前"},
        {"\u00a0a b\u00a0", "a b"},
        {"\u0085\u1680\u2000\u200a\u2028\u2029\u202f\u205fx\u205f", "x"},
        {"\u200bx\u200b", "\u200bx\u200b"},  // zero-width space is not White_Space
        {"\u3000 \u3000", ""},
        {"a\u3000b", "a\u3000b"},
        {"\u00e9", "\u00e9"},
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(trim_white_space(text), trimmed) << text;
}

}  // namespace
}  // namespace rk
