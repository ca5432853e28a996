/*
 * Formats an errno for messages: 2 gives "No such file or directory (os error 2)".
 */
#include "platform/os_error.hpp"

#include <fmt/format.h>

#include <cstring>

namespace rk {

std::string os_error_text(int code) { return fmt::format("{} (os error {})", std::strerror(code), code); }

}  // namespace rk
