#pragma once
#include <algorithm>
#include <string_view>

namespace rk {

// Equal byte for byte once the ASCII letters A to Z are taken as a to z;
// every other byte, non-ASCII letters included, must match exactly.
inline bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace rk
