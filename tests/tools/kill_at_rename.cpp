// Preloaded into rk-invoke by the tests (LD_PRELOAD): with RK_KILL_AT_RENAME=N
// the process kills itself just before the Nth rename of a path in an
// import's staging folder, as a crash at exactly that point would end it.
#include <dlfcn.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    static int staged_renames = 0;
    const char* wanted = std::getenv("RK_KILL_AT_RENAME");
    const bool staged = std::strstr(from, "/.import-") != nullptr || std::strstr(to, "/.import-") != nullptr;
    if (wanted != nullptr && staged && ++staged_renames == std::atoi(wanted)) std::raise(SIGKILL);
    return real(from, to);
}
