#pragma once
#include <string>
#include <string_view>

namespace rk {

// A text as messages quote it (a value named in a refusal, a path in an
// export failure): in double quotes; backslash, double quote, tab, line feed,
// carriage return and NUL escaped as \\ \" \t \n \r \0; characters that are
// not printable or that combine with the one before as \u{hex}; bytes that
// are not UTF-8 as \xHH. Everything else, non-ASCII letters included, stays.
std::string quoted_for_message(std::string_view text);

}  // namespace rk
