/*
 * Passes the requests of the end-to-end tests on to the AutomationHooks of the host. The functions
 * keep no state of their own: lists are moved into the hooks, and shown dialogs come back from
 * them and are written as JSON.
 */
#include "automation/automation_commands.hpp"

#include <algorithm>

namespace rk {

void automation_queue_dialog_answers(std::vector<DialogAnswer> answers, AutomationHooks& hooks) {
    hooks.queue_dialog_answers(std::move(answers));
}

void automation_synthesize_drop(std::vector<std::string> paths, std::int32_t x, std::int32_t y,
                                std::optional<std::int32_t> dwell_ms, AutomationHooks& hooks) {
    std::optional<unsigned> dwell;
    // The clamp comes before the cast, as -5 would otherwise become a huge unsigned wait. A
    // missing value stays missing, which differs from a wait of 0.
    if (dwell_ms) dwell = static_cast<unsigned>(std::max(*dwell_ms, 0));
    hooks.synthesize_drop(std::move(paths), x, y, dwell);
}

void automation_press_script_dialog_buttons(std::vector<std::string> labels, AutomationHooks& hooks) {
    hooks.press_script_dialog_buttons(std::move(labels));
}

std::vector<ShownScriptDialog> automation_take_shown_script_dialogs(AutomationHooks& hooks) {
    return hooks.take_shown_script_dialogs();
}

void write_json(JsonWriter& out, const ShownScriptDialog& dialog) {
    out.begin_object().key("title").value(dialog.title).key("message").value(dialog.message).key("buttons");
    write_value(out, dialog.buttons);
    out.end_object();
}

}  // namespace rk
