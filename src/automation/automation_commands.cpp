#include "automation/automation_commands.hpp"

namespace rk {

void automation_queue_dialog_answers(std::vector<DialogAnswer> answers, AutomationHooks& hooks) {
    hooks.queue_dialog_answers(std::move(answers));
}

void automation_synthesize_drop(std::vector<std::string> paths, std::int32_t x, std::int32_t y,
                                AutomationHooks& hooks) {
    hooks.synthesize_drop(std::move(paths), x, y);
}

}  // namespace rk
