#pragma once
// WebDriver automation for the end-to-end tests: the driver starts the app
// with --automation and drives its main web view. The test hooks themselves
// are commands (src/automation) served through the shell host.
#include <webkit2/webkit2.h>

namespace rk::shell {

// Lets WebDriver sessions attach to `main_view`, which must have been created
// controlled by automation.
void allow_automation(WebKitWebContext* context, WebKitWebView* main_view);

}  // namespace rk::shell
