#pragma once
// Commands of the end-to-end tests, served only in a window driven by
// WebDriver (--automation).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_host.hpp"
#include "core/json_writer.hpp"

namespace rk {

// Each later native dialog takes the next answer (a path, a list of paths,
// or null for cancel) instead of opening a window.
void automation_queue_dialog_answers(std::vector<DialogAnswer> answers, AutomationHooks& hooks);

// Drops files on the window through the same path as a real drag, so tests
// can check what reaches the page without a drag source on the display.
// With `dwell_ms` the drag enters at (x, y) and the drop follows that many
// milliseconds later (a negative wait counts as none).
void automation_synthesize_drop(std::vector<std::string> paths, std::int32_t x, std::int32_t y,
                                std::optional<std::int32_t> dwell_ms, AutomationHooks& hooks);

// The page's next alerts and confirmations open as the app's own dialogs and
// are answered by pressing the buttons labelled `labels`, one each, in turn.
void automation_press_script_dialog_buttons(std::vector<std::string> labels, AutomationHooks& hooks);

// The own dialogs shown since the last call: title, message and buttons.
std::vector<ShownScriptDialog> automation_take_shown_script_dialogs(AutomationHooks& hooks);

void write_json(JsonWriter& out, const ShownScriptDialog& dialog);

}  // namespace rk
