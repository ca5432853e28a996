/*
 * Reads the shell options, finds the data folder and hands both to the main window, together with
 * a callback that opens the library once a log is available.
 */
#include "app/start_application.hpp"

#include "app/startup.hpp"
#include "core/app_identity.hpp"
#include "platform/platform.hpp"
#include "shell/window.hpp"

namespace rk {

int start_application(int argc, char** argv) {
    const auto options = shell::shell_options(argc, argv);
    const auto data_folder = platform::application_data_folder(kAppId);
    // The callback holds data_folder by reference, so it may run only while this call lasts.
    return shell::run_main_window(options, data_folder,
                                  [&data_folder](LogSink& log) { return open_program_state(data_folder, log); });
}

}  // namespace rk
