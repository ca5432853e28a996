#include "about/notices.hpp"

// Both ends of the text, placed by the generated assembler file that
// includes LICENSES.txt.
extern "C" {
extern const char rk_licenses_text[], rk_licenses_text_end[];
}

namespace rk {

std::string_view licenses_text() {
    return {rk_licenses_text, static_cast<std::size_t>(rk_licenses_text_end - rk_licenses_text)};
}

std::string get_licenses_text() { return std::string(licenses_text()); }

}  // namespace rk
