#pragma once
// The running window as commands see it: events into the page, the console
// (the process's standard streams), the window theme, native file dialogs,
// the page's alerts and confirmations, the worker pool for task-mode commands
// and, under --automation, the test hooks. Every GTK and WebKit call it makes
// runs on the main thread.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>

#include "core/app_host.hpp"
#include "shell/drops.hpp"
#include "shell/script_dialogs.hpp"

namespace rk::shell {

// Runs `work` on the main thread: at once when called there, otherwise from
// an idle source. Every GTK and WebKit call goes through here from workers.
void on_main_thread(std::function<void()> work);

class ShellHost final : public AppHost, private AutomationHooks {
public:
    ShellHost(WebKitWebView* view, GtkWindow* window, bool automation);
    ~ShellHost() override;
    ShellHost(const ShellHost&) = delete;
    ShellHost& operator=(const ShellHost&) = delete;

    void emit(std::string_view event, std::string json_payload) override;
    LogSink& log() override { return console_; }
    void set_window_theme(std::string_view theme) override;
    void run_task(std::function<void()> task) override;
    std::stop_token closing() const override { return closing_.get_token(); }
    // The window is gone: tasks still running end early (closing()).
    void close() { closing_.request_stop(); }
    // Waits, at most `limit`, until every task given to run_task has ended;
    // whether they all have.
    bool wait_for_tasks(std::chrono::milliseconds limit);
    void run_on_main_thread(std::function<void()> work) override { on_main_thread(std::move(work)); }
    void show_file_dialog(const FileDialog& dialog, std::function<void(DialogAnswer)> answer) override;
    AutomationHooks* automation() override { return automation_ ? this : nullptr; }

private:
    void queue_dialog_answers(std::vector<DialogAnswer> answers) override;
    void synthesize_drop(std::vector<std::string> paths, int x, int y, std::optional<unsigned> dwell_ms) override;
    void press_script_dialog_buttons(std::vector<std::string> labels) override {
        script_dialogs_.press_buttons(std::move(labels));
    }
    std::vector<ShownScriptDialog> take_shown_script_dialogs() override { return script_dialogs_.take_shown(); }

    StandardStreams console_;
    WebKitWebView* view_;
    GtkWindow* window_;
    const bool automation_;
    DropTarget drops_;
    ScriptDialogs script_dialogs_;
    // Answers queued by a test, taken by the next dialogs; main thread only.
    std::deque<DialogAnswer> dialog_answers_;
    // Tasks queued or running on the worker pool.
    std::mutex tasks_mutex_;
    std::condition_variable tasks_ended_;
    int tasks_ = 0;
    std::stop_source closing_;
};

}  // namespace rk::shell
