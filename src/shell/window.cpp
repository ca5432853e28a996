#include "shell/window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "core/app_identity.hpp"
#include "core/data_layout.hpp"
#include "core/startup.hpp"
#include "library/video_listing.hpp"
#include "shell/automation.hpp"
#include "shell/bridge.hpp"
#include "shell/host.hpp"
#include "shell/load_policy.hpp"
#include "shell/media_server.hpp"
#include "shell/page_files.hpp"

namespace rk::shell {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr const char* kIconResources[] = {"/com/reelkeep/app/icons/reelkeep-32.png",
                                          "/com/reelkeep/app/icons/reelkeep-128.png",
                                          "/com/reelkeep/app/icons/reelkeep-256.png"};

// Everything the running window owns, for the whole run.
struct MainWindow {
    MainWindow(ShellOptions shell_options, std::filesystem::path folder, StartupHook hook)
        : options(shell_options), data_folder(std::move(folder)), setup_hook(std::move(hook)) {}

    ShellOptions options;
    std::filesystem::path data_folder;
    StartupHook setup_hook;
    int exit_status = 0;
    std::unique_ptr<MediaServer> media_server;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<ShellHost> host;
    std::unique_ptr<Bridge> bridge;  // serves through `host`, so it goes first
};

void set_default_icons() {
    GList* icons = nullptr;
    for (const char* resource : kIconResources)
        if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(resource, nullptr)) icons = g_list_append(icons, icon);
    gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
}

// Browser storage (the page's settings) lives in fixed folders under the data
// folder, so it is the same every run.
std::filesystem::path web_data_folder(const std::filesystem::path& data_folder) { return data_folder / kWebViewFolder; }

WebKitWebContext* new_web_context(const std::filesystem::path& data_folder, std::string_view media_base) {
    const auto web_data = web_data_folder(data_folder);
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", (web_data / "data").c_str(), "base-cache-directory",
                                        (web_data / "cache").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    register_page_scheme(context, content_security_policy(media_base));
    return context;
}

// A click on a link opens a connection to its host at once, while the
// navigation still waits for decide-policy: the refusal there comes after
// the connection (and for https a TLS hello). Without link preconnection
// nothing reaches another host before the navigation is refused.
void turn_off_link_preconnection(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    bool found = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (std::string_view(webkit_feature_get_identifier(feature)) != "LinkPreconnect") continue;
        webkit_settings_set_feature_enabled(settings, feature, FALSE);
        found = true;
    }
    webkit_feature_list_unref(features);
    if (!found) std::cerr << "[shell] this web view has no link preconnection setting" << std::endl;
}

WebKitSettings* web_view_settings(const ShellOptions& options) {
    WebKitSettings* settings = webkit_settings_new_with_settings(
        "enable-javascript", TRUE, "enable-developer-extras", options.devtools,
        "enable-write-console-messages-to-stdout", options.devtools, "enable-fullscreen", TRUE, "enable-media", TRUE,
        "enable-media-capabilities", TRUE, "media-playback-requires-user-gesture", FALSE,
        "enable-back-forward-navigation-gestures", FALSE, nullptr);
    turn_off_link_preconnection(settings);
    return settings;
}

// Only the app's own pages may load in the window; anything else (a link, a
// redirect, a script setting location) is dropped.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (is_page_uri(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))))
        webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

// The page reads the clipboard (pasted thumbnails); nothing else is granted.
gboolean decide_permission(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
    const char* uri = webkit_web_view_get_uri(view);
    if (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) && uri != nullptr && is_page_uri(uri))
        webkit_permission_request_allow(request);
    else webkit_permission_request_deny(request);
    return TRUE;
}

void harden(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
    g_signal_connect(view, "permission-request", G_CALLBACK(decide_permission), nullptr);
    // The page draws its own context menu.
    g_signal_connect(view, "context-menu", G_CALLBACK(+[](WebKitWebView*) { return TRUE; }), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView*) -> GtkWidget* { return nullptr; }), nullptr);
}

WebKitWebView* new_web_view(WebKitWebContext* context, const ShellOptions& options) {
    WebKitSettings* settings = web_view_settings(options);
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                              "website-policies", policies, "is-controlled-by-automation",
                                              options.automation, nullptr));
    g_object_unref(policies);
    g_object_unref(settings);
    harden(view);
    return view;
}

// Globals the page reads before its own scripts run.
void add_page_globals(WebKitWebView* view, const std::string& media_base, bool automation) {
    std::string source = "window.__reelkeepMediaBase = " + Json(media_base).dump() + ";";
    if (automation) source += "\nwindow.__reelkeepAutomation = true;";
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
    webkit_user_script_unref(script);
}

GtkWidget* new_main_window(GtkApplication* app, WebKitWebView* view) {
    GtkWidget* window = gtk_application_window_new(app);
    gtk_widget_set_name(window, "main");
    gtk_window_set_role(GTK_WINDOW(window), "main");
    gtk_window_set_title(GTK_WINDOW(window), std::string(kAppName).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    // A close asked by the page or by a WebDriver session ends the app as the
    // window's own close button does.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    return window;
}

void fail_start(GApplication* app, MainWindow& main, std::string_view message) {
    std::cerr << message << std::endl;
    main.exit_status = kFatalStartupStatus;
    g_application_quit(app);
}

// Window first, then the start-up hook while the content rules compile; the
// page loads once they are in place, and commands are served only once the
// loop runs again, so none arrives before the hook is done.
void activate(GtkApplication* app, gpointer data) {
    auto& main = *static_cast<MainWindow*>(data);
    auto server = MediaServer::start();
    if (!server) return fail_start(G_APPLICATION(app), main, server.error());
    main.media_server = std::move(*server);

    const std::string& media_base = main.media_server->base_url();
    WebKitWebContext* context = new_web_context(main.data_folder, media_base);
    WebKitWebView* view = new_web_view(context, main.options);
    if (main.options.automation) allow_automation(context, view);
    g_object_unref(context);

    add_page_globals(view, media_base, main.options.automation);
    GtkWidget* window = new_main_window(app, view);
    main.host = std::make_unique<ShellHost>(view, GTK_WINDOW(window), main.options.automation);
    main.bridge = std::make_unique<Bridge>(view, *main.host);
    refuse_foreign_loads(view, web_data_folder(main.data_folder) / "content-rules", media_base,
                         [view] { webkit_web_view_load_uri(view, std::string(kPageEntry).c_str()); });
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));

    auto state = main.setup_hook(main.host->log());
    if (!state) return fail_start(G_APPLICATION(app), main, state.error());
    main.state = std::move(*state);
    main.bridge->set_state(main.state.get());
    // The page's first long wait is the library listing: build it while the page loads.
    main.host->run_task([state = main.state.get()] { prepare_video_listing(*state); });
}

// How long a closed window's process waits for the tasks still running.
constexpr std::chrono::seconds kTaskEndWait{3};

// The library is never torn down: the database needs nothing at the end, as
// every command committed its work before it answered. Tasks still running
// use it and the host; the host, and with it the web view whose end writes
// the page's storage to disk, goes once they have ended. A batch the window
// was closed on stops its tools and ends early; one that still outlasts the
// wait keeps the host to the end.
void end_run(MainWindow& main) {
    (void)main.state.release();
    if (!main.host) return;
    main.host->close();
    if (!main.host->wait_for_tasks(kTaskEndWait)) (void)main.host.release();
}

}  // namespace

ShellOptions shell_options(int argc, char** argv) {
    ShellOptions options;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--automation") options.automation = true;
    const char* devtools = std::getenv("REELKEEP_DEVTOOLS");
    options.devtools = devtools != nullptr && std::string_view(devtools) == "1";
    return options;
}

int run_main_window(const ShellOptions& options, const std::filesystem::path& data_folder, StartupHook setup_hook) {
    g_set_prgname(std::string(kAppId).c_str());
    g_set_application_name(std::string(kAppName).c_str());
    MainWindow main(options, data_folder, std::move(setup_hook));
    // Not unique: every start is its own library window (tests run several).
    GtkApplication* app = gtk_application_new(std::string(kAppId).c_str(), G_APPLICATION_NON_UNIQUE);
    g_signal_connect(app, "startup", G_CALLBACK(+[](GApplication*) { set_default_icons(); }), nullptr);
    g_signal_connect(app, "activate", G_CALLBACK(activate), &main);
    // Our own options are read above; GApplication would refuse them.
    const int loop_status = g_application_run(G_APPLICATION(app), 0, nullptr);
    g_object_unref(app);
    end_run(main);
    return main.exit_status != 0 ? main.exit_status : loop_status;
}

}  // namespace rk::shell
