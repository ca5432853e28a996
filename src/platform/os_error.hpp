#pragma once
#include <string>
#include <system_error>

namespace rk {

// An operating-system error as messages show it: the system's text for the
// code, then "(os error N)".
std::string os_error_text(int code);
inline std::string os_error_text(const std::error_code& ec) { return os_error_text(ec.value()); }

}  // namespace rk
