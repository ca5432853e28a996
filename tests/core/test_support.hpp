#pragma once
// Shared helpers of the core tests: a fresh folder per test, a program state
// on it, and a way to run commands through the real dispatcher.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

#include "app/startup.hpp"
#include "commands/dispatcher.hpp"

namespace rk::test {

// Polls `holds` until it is true, or until a deadline long enough for a
// loaded machine (a minute) has passed; whether it came true. A test waits
// for a state this way, never for a fixed time.
bool wait_for_state(const std::function<bool()>& holds);

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Whether no live process is left in process group `pgid` (a zombie only
// waits to be reaped).
bool process_group_is_gone(int pgid);

// Keeps the console lines written to it: each stream's text as a console
// would show it.
class RecordedLog final : public LogSink {
public:
    void write(LogStream stream, std::string_view line) override;
    // What the stream was given since the last take; then forgets it.
    std::string take_out() { return take(out_); }
    std::string take_err() { return take(err_); }

private:
    std::string take(std::string& text);

    std::mutex mutex_;
    std::string out_, err_;
};

// Records events, console lines, theme changes and dialogs; runs tasks
// inline so that a test sees the answer when the dispatcher returns. Dialogs
// answer `dialog_answer` at once.
class RecordingHost final : public AppHost {
public:
    void emit(std::string_view event, std::string json_payload) override {
        events.emplace_back(std::string(event), std::move(json_payload));
    }
    LogSink& log() override { return console; }
    void set_window_theme(std::string_view theme) override { themes.emplace_back(theme); }
    void run_task(std::function<void()> task) override {
        ++tasks_run;
        task();
    }
    void show_file_dialog(const FileDialog& dialog, std::function<void(DialogAnswer)> answer) override {
        dialogs.push_back(dialog);
        answer(dialog_answer);
    }
    AutomationHooks* automation() override { return hooks; }
    std::stop_token closing() const override { return closing_source.get_token(); }

    std::vector<std::pair<std::string, std::string>> events;
    RecordedLog console;
    std::vector<std::string> themes;
    std::vector<FileDialog> dialogs;
    DialogAnswer dialog_answer;
    AutomationHooks* hooks = nullptr;  // set: a window under --automation
    int tasks_run = 0;
    std::stop_source closing_source;  // requested: the window closes
};

// A library in a fresh data folder, with a dispatcher to call.
class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs one command; answers "OK <json>" or "ERR <message>" like rk-invoke.
    std::string invoke(const std::string& command, const std::string& args_json = "{}");
    // The JSON answer of a command that must succeed.
    Json invoke_ok(const std::string& command, const std::string& args_json = "{}");
    // Runs SQL directly on the library connection.
    void sql(const std::string& statement);
    // Runs one statement on the library connection, `args` bound to its parameters.
    template <class... Args>
    void seed(const std::string& statement, const Args&... args) {
        auto db = state->db.lock();
        auto done = db->run(statement, args...);
        ASSERT_TRUE(done.has_value()) << statement << ": " << done.error().message;
    }
    std::int64_t count_rows(const std::string& table);

    TempDir dir;
    std::unique_ptr<ProgramState> state;
    RecordingHost host;
};

}  // namespace rk::test
