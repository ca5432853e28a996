#pragma once
#include <string_view>

namespace rk {

// Reverse-domain identifier: names the data folder under the user's data
// directory and the desktop entry.
inline constexpr std::string_view kAppId = "com.reelkeep.app";
inline constexpr std::string_view kAppName = "Reelkeep";
inline constexpr std::string_view kAppVersion = "1.0.1";

}  // namespace rk
