#include <glib.h>

#include "core/app_identity.hpp"
#include "platform/platform.hpp"

namespace rk::platform {

std::filesystem::path application_data_folder() {
    const char* base = g_get_user_data_dir();
    if (base == nullptr || *base == '\0') return ".";
    return std::filesystem::path(base) / kAppId;
}

}  // namespace rk::platform
