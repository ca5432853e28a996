#pragma once
#include <cstddef>
#include <string_view>

namespace rk {

// A string literal as a template argument: the JSON key of a command
// argument or of an event's payload member, fixed where it is declared.
template <std::size_t N>
struct Key {
    char text[N]{};
    constexpr Key(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

}  // namespace rk
