#pragma once

namespace rk {

// Builds and runs the application; gives the process exit status.
int start_application(int argc, char** argv);

}  // namespace rk
