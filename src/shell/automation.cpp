#include "shell/automation.hpp"

#include <cstdio>

#include "commands/args.hpp"
#include "core/app_identity.hpp"

namespace rk::shell {

namespace {

// "1.0.1" as the numbers a WebDriver session reports for the browser.
void set_application_info(WebKitAutomationSession* session) {
    unsigned major = 0, minor = 0, micro = 0;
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

void add_automation_services(Bridge& bridge, DropTarget& drops) {
    // Drops files through the same path as a real drag, so tests can check
    // what reaches the page without a drag source on the display.
    bridge.add_service("automation_synthesize_drop", [&bridge, &drops](const Json& args, ReplyFn reply) {
        const Call call{args, "automation_synthesize_drop", nullptr, bridge};
        auto paths = TextList<"paths">::read(call);
        if (!paths) return reply({false, std::move(paths.error())});
        auto x = Int32<"x">::read(call);
        if (!x) return reply({false, std::move(x.error())});
        auto y = Int32<"y">::read(call);
        if (!y) return reply({false, std::move(y.error())});
        drops.deliver_drop(*paths, *x, *y);
        reply({true, "null"});
    });
}

}  // namespace rk::shell
