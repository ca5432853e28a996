#pragma once
// What commands need of the running application beyond ProgramState: events
// to the page, the console, the window's theme and file dialogs, the worker
// pool for task-mode commands and, in a window driven by WebDriver, its test
// hooks. The GTK shell and the command-line runner each provide one.
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/log_sink.hpp"

namespace rk {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // "mp4", "*.mp4" or ".mp4"
};

// A native dialog that chooses files or a folder to open, or a file to save.
struct FileDialog {
    bool saving = false;
    std::optional<std::string> title;
    bool multiple = false;   // opening: several files may be chosen
    bool directory = false;  // opening: a folder is chosen
    std::vector<FileFilter> filters;
    // A folder opens as it is; a file path opens its folder, preselecting
    // the file, or for saving proposes its name.
    std::optional<std::string> default_path;
};

// What a dialog gives: nothing (cancelled), one path, or several.
using DialogAnswer = std::variant<std::monostate, std::string, std::vector<std::string>>;

class AutomationHooks;

// One of the app's own dialogs for the page's alert() or confirm(), as the
// window showed it.
struct ShownScriptDialog {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;  // their labels, in the order shown
};

class AppHost {
public:
    virtual ~AppHost() = default;
    // Sends an event to the page; `json_payload` is compact JSON text. Any
    // thread. Events are declared in core/events.hpp.
    virtual void emit(std::string_view event, std::string json_payload) = 0;
    // Where the core's console lines go.
    virtual LogSink& log() = 0;
    virtual void set_window_theme(std::string_view theme) = 0;
    // Runs `task` on a worker thread; nothing waits for it.
    virtual void run_task(std::function<void()> task) = 0;
    // Requested once the application is closing: a batch still running stops
    // its tools and ends early. Never, for a host that does not close.
    virtual std::stop_token closing() const { return {}; }
    // Runs `work` on the thread that delivers the requests (a window's loop),
    // later when called from another thread. A host without a loop runs it
    // at once.
    virtual void run_on_main_thread(std::function<void()> work) { work(); }
    // Shows `dialog` over the window and returns at once; `answer` is called
    // once, on the main thread, when the dialog closes. A host without a
    // window answers as if the dialog were cancelled.
    virtual void show_file_dialog(const FileDialog& dialog, std::function<void(DialogAnswer)> answer) {
        (void)dialog;
        answer({});
    }
    // The test hooks of a window driven by WebDriver (--automation); null
    // otherwise, and then the commands that need them do not exist.
    virtual AutomationHooks* automation() { return nullptr; }
};

class AutomationHooks {
public:
    virtual ~AutomationHooks() = default;
    // Each later file dialog takes the next of these answers, in order,
    // instead of opening a window.
    virtual void queue_dialog_answers(std::vector<DialogAnswer> answers) = 0;
    // Hands `paths` to the page as files dropped on the window at (x, y),
    // in the view's logical pixels, through the same path as a real drop.
    // With `dwell_ms` the drag enters and moves over (x, y) first and the
    // drop follows once it has rested there that long; without, the drop
    // comes alone.
    virtual void synthesize_drop(std::vector<std::string> paths, int x, int y, std::optional<unsigned> dwell_ms) = 0;
    // The page's next alerts and confirmations open as the app's own dialogs
    // (otherwise WebDriver answers them in WebKit's), each closed by pressing
    // the button labelled with the next of `labels` once it is on screen.
    virtual void press_script_dialog_buttons(std::vector<std::string> labels) = 0;
    // The own dialogs shown since the last call, in order.
    virtual std::vector<ShownScriptDialog> take_shown_script_dialogs() = 0;
};

}  // namespace rk
