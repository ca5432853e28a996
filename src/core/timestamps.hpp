#pragma once
#include <chrono>
#include <string>

namespace rk {

using Timestamp = std::chrono::sys_time<std::chrono::nanoseconds>;

// RFC 3339 in UTC with "+00:00" and a 3-, 6- or 9-digit fraction when the
// fraction is not zero. Stamps of years 0..9999 compare as text in time order.
std::string format_timestamp(Timestamp time);
std::string now_timestamp();

// Local time as "%Y%m%d-%H%M%S" (backup file names).
std::string local_compact_time(std::chrono::system_clock::time_point time);

}  // namespace rk
