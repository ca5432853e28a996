#pragma once
// The text rules of names the user gives to records.
#include <string>
#include <string_view>

namespace rk {

// `text` without the characters of the Unicode White_Space property at
// either end (the ideographic space U+3000 and the no-break space U+00A0
// included). Every rename of a tag, category or playlist and the artist /
// album edit trim through this one helper.
std::string_view trim_white_space(std::string_view text);

}  // namespace rk
