#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace rk {

// What commands need of the running application beyond ProgramState: the
// window (theme), the application handle (events to the page) and the worker
// pool for task-mode commands. The GTK shell and the command-line runner
// each provide one.
class AppHost {
public:
    virtual ~AppHost() = default;
    // Sends an event to the page; `json_payload` is compact JSON text.
    virtual void emit(std::string_view event, std::string json_payload) = 0;
    virtual void set_window_theme(std::string_view theme) = 0;
    // Runs `task` on a worker thread; nothing waits for it.
    virtual void run_task(std::function<void()> task) = 0;
};

}  // namespace rk
