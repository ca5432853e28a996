/*
 * Empties the warning list under its lock and moves the contents to the caller.
 */
#include "core/program_state.hpp"

namespace rk {

std::vector<std::string> take_startup_warnings(ProgramState& state) {
    auto warnings = state.startup_warnings.lock();
    return std::exchange(*warnings, {});
}

}  // namespace rk
