#include "shell/host.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <thread>

#include "shell/dialogs.hpp"

namespace rk::shell {

namespace {

using Json = nlohmann::json;

// Static initialisation runs on the thread that runs the window.
const std::thread::id kMainThread = std::this_thread::get_id();

using Work = std::function<void()>;

gboolean run_work(gpointer work) {
    (*static_cast<Work*>(work))();
    return G_SOURCE_REMOVE;
}

void delete_work(gpointer work) { delete static_cast<Work*>(work); }

// One worker per logical processor, made when the first task arrives.
GThreadPool* worker_pool() {
    static GThreadPool* const pool = g_thread_pool_new(
        [](gpointer task, gpointer) {
            std::unique_ptr<Work> owned(static_cast<Work*>(task));
            (*owned)();
        },
        nullptr, static_cast<gint>(g_get_num_processors()), FALSE, nullptr);
    return pool;
}

}  // namespace

void on_main_thread(std::function<void()> work) {
    if (std::this_thread::get_id() == kMainThread) {
        work();
        return;
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, run_work, new Work(std::move(work)), delete_work);
}

ShellHost::ShellHost(WebKitWebView* view, GtkWindow* window, bool automation)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      window_(window),
      automation_(automation),
      drops_(view, *this),
      script_dialogs_(view, window, automation) {}

ShellHost::~ShellHost() { g_object_unref(view_); }

void ShellHost::emit(std::string_view event, std::string json_payload) {
    // Only JSON text goes into the script, so what reaches the page is always
    // a data literal. It goes in as the core wrote it: parsed and written
    // again, its objects would reach the page with their keys sorted.
    if (!Json::accept(json_payload)) {
        g_warning("event %.*s dropped: its payload is not JSON", static_cast<int>(event.size()), event.data());
        return;
    }
    auto script = fmt::format("window.__reelkeepEmit?.({}, {});", Json(std::string(event)).dump(), json_payload);
    on_main_thread([view = view_, script = std::move(script)] {
        webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });
}

void ShellHost::set_window_theme(std::string_view theme) {
    on_main_thread([dark = theme == "dark"] {
        g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    });
}

void ShellHost::run_task(std::function<void()> task) {
    {
        const std::lock_guard guard(tasks_mutex_);
        ++tasks_;
    }
    g_thread_pool_push(worker_pool(), new Work([this, task = std::move(task)]() mutable {
                           task();
                           // What the task holds goes before it counts as ended.
                           task = nullptr;
                           const std::lock_guard guard(tasks_mutex_);
                           if (--tasks_ == 0) tasks_ended_.notify_all();
                       }),
                       nullptr);
}

bool ShellHost::wait_for_tasks(std::chrono::milliseconds limit) {
    std::unique_lock lock(tasks_mutex_);
    return tasks_ended_.wait_for(lock, limit, [this] { return tasks_ == 0; });
}

void ShellHost::show_file_dialog(const FileDialog& dialog, std::function<void(DialogAnswer)> answer) {
    if (!dialog_answers_.empty()) {
        DialogAnswer queued = std::move(dialog_answers_.front());
        dialog_answers_.pop_front();
        answer(std::move(queued));
        return;
    }
    show_file_chooser(window_, dialog, std::move(answer));
}

void ShellHost::queue_dialog_answers(std::vector<DialogAnswer> answers) {
    for (auto& answer : answers) dialog_answers_.push_back(std::move(answer));
}

void ShellHost::synthesize_drop(std::vector<std::string> paths, int x, int y, std::optional<unsigned> dwell_ms) {
    if (dwell_ms) drops_.deliver_drag(std::move(paths), x, y, *dwell_ms);
    else drops_.deliver_drop(paths, x, y);
}

}  // namespace rk::shell
