#pragma once
// The few operating-system services the core needs.
#include <filesystem>

namespace rk::platform {

// $XDG_DATA_HOME/<application id>, or "." when the user's data directory
// cannot be resolved.
std::filesystem::path application_data_folder();

}  // namespace rk::platform
