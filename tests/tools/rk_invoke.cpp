// rk-invoke --data-dir DIR COMMAND 'JSON'
// Runs one command through the real dispatcher on the library in DIR and
// prints "OK <compact JSON>" or "ERR <message>" (exit 0 / 1). Task commands
// are awaited; the core's console lines go to standard output and error, as
// the app's do, and events to standard error; there is no window, so file
// dialogs answer as if cancelled.
//
// rk-invoke --list
// Prints the command table and the events: ui/src/lib/command-names.json.
//
// rk-invoke --video-fields
// Prints the video record's fields as the page decodes the compact listing:
// ui/src/lib/video-fields.json.

#include <fmt/format.h>

#include <iostream>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "app/startup.hpp"
#include "commands/dispatcher.hpp"
#include "core/video_fields.hpp"

namespace {

class CliHost final : public rk::AppHost {
public:
    void emit(std::string_view event, std::string json_payload) override {
        console_.err(fmt::format("EVENT {} {}", event, json_payload));
    }
    rk::LogSink& log() override { return console_; }
    void set_window_theme(std::string_view) override {}
    void run_task(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        workers_.emplace_back(std::move(task));
    }
    void await_tasks() {
        for (auto& worker : workers_) worker.join();
    }

private:
    rk::StandardStreams console_;
    std::mutex mutex_;  // guards workers_
    std::vector<std::thread> workers_;
};

int usage() {
    std::cerr << "usage: rk-invoke --data-dir DIR COMMAND [JSON]\n       rk-invoke --list\n"
                 "       rk-invoke --video-fields\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
        std::cout << rk::command_listing();
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--video-fields") {
        std::cout << rk::video_fields_listing();
        return 0;
    }
    if (argc < 4 || std::string_view(argv[1]) != "--data-dir") return usage();
    CliHost host;
    auto state = rk::open_program_state(argv[2], host.log());
    if (!state) {
        std::cerr << state.error() << '\n';
        return rk::kFatalStartupStatus;
    }
    rk::Json args = rk::Json::object();
    if (argc > 4) {
        args = rk::Json::parse(argv[4], nullptr, false);
        if (args.is_discarded()) {
            std::cerr << "arguments are not JSON\n";
            return 2;
        }
    }
    rk::CommandReply answer;
    rk::command_dispatcher(
        {argv[3], std::move(args)}, [&](rk::CommandReply reply) { answer = std::move(reply); }, state->get(), host);
    host.await_tasks();
    std::cout << (answer.ok ? "OK " : "ERR ") << answer.body << std::endl;
    return answer.ok ? 0 : 1;
}
