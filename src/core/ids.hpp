#pragma once
#include <string>

namespace rk {

// A random version-4 UUID in its 36-character lower-case form.
std::string new_uuid_v4();

}  // namespace rk
