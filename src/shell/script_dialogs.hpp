#pragma once
// The page's alert() and confirm() as the app's own dialogs: titled with the
// app's name, the page's message as it is, "OK" and, for a question,
// "キャンセル". The page waits for the answer as for any alert.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <string>
#include <vector>

#include "core/app_host.hpp"

namespace rk::shell {

class ScriptDialogs {
public:
    // Under automation WebKit's own dialogs stay, as WebDriver's alert
    // commands reach only those, unless a test asks for presses of ours.
    ScriptDialogs(WebKitWebView* view, GtkWindow* parent, bool automation);
    ~ScriptDialogs();
    ScriptDialogs(const ScriptDialogs&) = delete;
    ScriptDialogs& operator=(const ScriptDialogs&) = delete;

    // The next dialogs are ours, each answered by pressing the button with
    // the next of these labels once it is on screen.
    void press_buttons(std::vector<std::string> labels);
    std::vector<ShownScriptDialog> take_shown();

private:
    static gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
    void show(WebKitWebView* view, WebKitScriptDialog* script);

    WebKitWebView* view_;
    GtkWindow* parent_;
    const bool automation_;
    // Main thread only.
    std::deque<std::string> presses_;
    std::vector<ShownScriptDialog> shown_;
};

}  // namespace rk::shell
