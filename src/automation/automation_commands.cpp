#include "automation/automation_commands.hpp"

#include <algorithm>

namespace rk {

void automation_queue_dialog_answers(std::vector<DialogAnswer> answers, AutomationHooks& hooks) {
    hooks.queue_dialog_answers(std::move(answers));
}

void automation_synthesize_drop(std::vector<std::string> paths, std::int32_t x, std::int32_t y,
                                std::optional<std::int32_t> dwell_ms, AutomationHooks& hooks) {
    std::optional<unsigned> dwell;
    if (dwell_ms) dwell = static_cast<unsigned>(std::max(*dwell_ms, 0));
    hooks.synthesize_drop(std::move(paths), x, y, dwell);
}

}  // namespace rk
