#pragma once
// WebDriver automation for the end-to-end tests: the driver starts the app
// with --automation and drives its main web view.
#include <webkit2/webkit2.h>

#include "shell/bridge.hpp"
#include "shell/drops.hpp"

namespace rk::shell {

// Lets WebDriver sessions attach to `main_view`, which must have been created
// controlled by automation.
void allow_automation(WebKitWebContext* context, WebKitWebView* main_view);

// Test-only bridge messages, e.g. "automation_synthesize_drop".
void add_automation_services(Bridge& bridge, DropTarget& drops);

}  // namespace rk::shell
