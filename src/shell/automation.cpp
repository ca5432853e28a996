/*
 * Opens the web context to WebDriver and prepares each session it starts: the session first gets
 * the app's name and version, then a handler that answers its window requests with the existing
 * view. `main_view` travels through both signal connections as a bare pointer with no reference
 * taken, so the view has to outlive them.
 */
#include "shell/automation.hpp"

#include <cstdio>
#include <string>

#include "core/app_identity.hpp"

namespace rk::shell {

namespace {

// "1.0.1" as the numbers a WebDriver session reports for the browser.
void set_application_info(WebKitAutomationSession* session) {
    unsigned major = 0, minor = 0, micro = 0;
    // The copy gives sscanf the terminated string it needs. Numbers it cannot read stay 0: "1.2"
    // gives 1, 2, 0.
    std::sscanf(std::string(kAppVersion).c_str(), "%u.%u.%u", &major, &minor, &micro);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(kAppName).c_str());
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
}

// Every window a session asks for is the one main window.
WebKitWebView* main_view_for_session(WebKitAutomationSession*, gpointer main_view) {
    return WEBKIT_WEB_VIEW(main_view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer main_view) {
    set_application_info(session);
    g_signal_connect(session, "create-web-view", G_CALLBACK(main_view_for_session), main_view);
}

}  // namespace

void allow_automation(WebKitWebContext* context, WebKitWebView* main_view) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), main_view);
}

}  // namespace rk::shell
