#pragma once
// The licence notices of the open-source software the program is built
// from, written at build time (LICENSES.txt beside the executable) and kept
// in the executable as one constant.
#include <string>
#include <string_view>

namespace rk {

std::string_view licenses_text();

// The command: the same text, for the About view.
std::string get_licenses_text();

}  // namespace rk
