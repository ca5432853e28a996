#include "app/start_application.hpp"

#include <iostream>

#include "core/startup.hpp"
#include "platform/platform.hpp"

namespace rk {

// Headless start: opens the library as the start-up hook does. The window
// joins here when the shell is built.
int start_application(int, char**) {
    auto state = open_program_state(platform::application_data_folder());
    if (!state) {
        std::cerr << state.error() << std::endl;
        return kFatalStartupStatus;
    }
    return 0;
}

}  // namespace rk
